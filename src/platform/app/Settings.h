#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Build settings from the asset tree: settings/index.json lists names (["game", "ads", ...]);
// each settings/<name>.json is a JSON object (comments allowed) whose nested objects flatten
// with dots, giving keys "<name>.<key>" ({"http": {"timeoutSeconds": 15}} in engine.json is
// "engine.http.timeoutSeconds"). Arrays and other values are leaves.
//
// Every key has a type. settings/types.json (optional) declares types and ranges by key:
//   {"audio.effectChannels": {"type": "int", "min": 0, "max": 64},
//    "engine.render.canvas": {"type": "int", "items": 2, "min": 16, "max": 16384},
//    "ads.bannerFill": {"type": "number", "min": 0, "max": 1, "null": true}}
// "type" is int, number, bool, string or any; "list": true makes it a list of those, "items": N a
// list of exactly N; "min" and "max" bound numbers (each item of a list); "null": true also
// allows null. A key it does not declare keeps the kind of its value in the settings file (a
// number, a text, true or false, a list; null allows anything). The settings files and every
// override must hold values of their key's type.
//
// Load and override at start-up, before other threads read them.
class Settings {
 public:
  static Settings& Instance();

  // Reads every settings file and settings/types.json, replacing what was loaded before; on
  // failure nothing changes and `error` names the file, the key and the reason.
  bool Load(std::string* error = nullptr);
  // Loads from JSON texts already read: `files` maps a name to its text, `typesText` is the
  // declarations (none when empty). For tests and tools.
  bool LoadFromTexts(const std::vector<std::pair<std::string, std::string>>& files,
                     std::string* error = nullptr, std::string_view typesText = {});
  void Clear();

  // "KEY=VALUE" (the --set flag). For a text setting VALUE is the text as given, or the decoded
  // text when it is a quoted JSON string; otherwise VALUE is read as JSON (a number, true, false,
  // null, a list). An unknown key, a missing '=', or a value that is not of the key's type or
  // outside its range is an error naming the key and what it allows; nothing changes then.
  bool Override(std::string_view assignment, std::string* error = nullptr);
  // What `key` allows, as a message says it ("an integer from 0 to 64"); empty for no key.
  std::string Allowed(std::string_view key) const;

  bool Has(std::string_view key) const;
  // The raw value, or nullptr.
  const nlohmann::json* Find(std::string_view key) const;
  // Numbers convert between int and float (float to int truncates); GetString also gives numbers
  // and bools as their JSON text. A missing key or another kind of value gives the default.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  bool GetBool(std::string_view key, bool defaultValue = false) const;
  // An array of strings; the default when the value is missing or not such an array.
  std::vector<std::string> GetStringList(std::string_view key,
                                         const std::vector<std::string>& defaultValue = {}) const;
  // Every key in order, for diagnostics.
  std::vector<std::string> Keys() const;

 public:
  // The type of a key's values.
  struct Rule {
    enum class Kind { Any, Int, Number, Bool, String } kind = Kind::Any;
    bool list = false;
    int items = -1;  // a list of exactly this many; -1: any number
    bool nullable = false;
    double min = -1.0e308;
    double max = 1.0e308;
  };

 private:
  std::map<std::string, nlohmann::json, std::less<>> values_;
  std::map<std::string, Rule, std::less<>> rules_;
};

}  // namespace platform
