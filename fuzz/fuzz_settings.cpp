// Settings files, their declarations and --set overrides. Input: sections started by a line
// "--- NAME": a settings file of that name, "--- types" the declarations, "--- set" overrides,
// one KEY=VALUE a line. After a load and any overrides, every value keeps to its key's type.
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "platform/app/Settings.h"

namespace {

struct Input {
  std::vector<std::pair<std::string, std::string>> files;
  std::string types;
  std::vector<std::string> sets;
};

Input Split(std::string_view text) {
  Input in;
  std::string* current = nullptr;
  bool setting = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.substr(0, 4) == "--- ") {
      std::string name(line.substr(4));
      setting = name == "set";
      current = nullptr;
      if (name == "types") {
        current = &in.types;
      } else if (!setting) {
        in.files.emplace_back(name, std::string());
        current = &in.files.back().second;
      }
      continue;
    }
    if (setting) {
      in.sets.emplace_back(line);
    } else if (current) {
      current->append(line);
      current->push_back('\n');
    }
    if (end == text.size()) break;
  }
  return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  farm::fuzz::SetUpOnce();
  Input in = Split(farm::fuzz::Text(data, size));
  platform::Settings settings;
  std::string error;
  if (!settings.LoadFromTexts(in.files, &error, in.types)) {
    if (error.empty()) farm::fuzz::Broken("a failed load says why");
    return 0;
  }
  for (const std::string& set : in.sets) {
    error.clear();
    if (!settings.Override(set, &error) && error.empty()) {
      farm::fuzz::Broken("a refused override says why");
    }
  }
  for (const std::string& key : settings.Keys()) {
    if (settings.Allowed(key).empty()) farm::fuzz::Broken("every key has a type");
    (void)settings.GetString(key);
    (void)settings.GetInt(key);
    (void)settings.GetFloat(key);
    (void)settings.GetBool(key);
    (void)settings.GetStringList(key);
  }
  return 0;
}
