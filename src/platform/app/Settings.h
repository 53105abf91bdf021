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
// Load and override at start-up, before other threads read them.
class Settings {
 public:
  static Settings& Instance();

  // Reads every settings file, replacing what was loaded before; on failure nothing changes and
  // `error` names the file and the reason.
  bool Load(std::string* error = nullptr);
  // Loads from JSON texts already read: `files` maps a name to its text (for tests and tools).
  bool LoadFromTexts(const std::vector<std::pair<std::string, std::string>>& files,
                     std::string* error = nullptr);
  void Clear();

  // "KEY=VALUE" (the --set flag). VALUE becomes a number, bool, null, array or object when it
  // parses as one, the decoded text when it is a quoted JSON string, otherwise the text as
  // given. An unknown key or a missing '=' is an error naming it.
  bool Override(std::string_view assignment, std::string* error = nullptr);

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

 private:
  std::map<std::string, nlohmann::json, std::less<>> values_;
};

}  // namespace platform
