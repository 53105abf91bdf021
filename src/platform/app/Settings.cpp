#include "platform/app/Settings.h"

#include <cmath>
#include <limits>

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/store/Printable.h"

namespace platform {
namespace {

using Json = nlohmann::json;
using ValueMap = std::map<std::string, Json, std::less<>>;

struct SourceFile {
  std::string name;
  std::string shownPath;
  std::string text;
};

bool Fail(std::string* error, std::string message) {
  message = Printable(message);
  if (error) {
    *error = std::move(message);
  } else {
    LogError(message);
  }
  return false;
}

// Names become key prefixes and file names: letters, digits, '_' and '-'.
bool IsValidName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool Flatten(const Json& object, const std::string& prefix, ValueMap& out, std::string& reason) {
  for (auto& [member, value] : object.items()) {
    if (member.empty()) {
      reason = "empty key under \"" + prefix + "\"";
      return false;
    }
    std::string key = prefix + "." + member;
    if (value.is_object()) {
      if (!Flatten(value, key, out, reason)) return false;
      continue;
    }
    if (!out.emplace(key, value).second) {
      reason = "key \"" + key + "\" is defined twice";
      return false;
    }
  }
  return true;
}

bool Build(const std::vector<SourceFile>& files, ValueMap& out, std::string* error) {
  for (const auto& file : files) {
    Json doc;
    try {
      doc = Json::parse(file.text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
      return Fail(error, file.shownPath + ": " + e.what());
    }
    if (!doc.is_object()) {
      return Fail(error,
                  file.shownPath + ": the top level is " + doc.type_name() + ", not an object");
    }
    std::string reason;
    if (!Flatten(doc, file.name, out, reason)) return Fail(error, file.shownPath + ": " + reason);
  }
  return true;
}

std::string Quoted(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Settings& Settings::Instance() {
  static Settings settings;
  return settings;
}

bool Settings::Load(std::string* error) {
  const std::string indexPath = "settings/index.json";
  auto indexText = ReadAssetFile(indexPath);
  if (!indexText) return Fail(error, AssetPath(indexPath) + ": cannot be read");
  Json index;
  try {
    index = Json::parse(*indexText, nullptr, true, /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    return Fail(error, AssetPath(indexPath) + ": " + e.what());
  }
  if (!index.is_array()) {
    return Fail(error,
                AssetPath(indexPath) + ": expected an array of names, found " + index.type_name());
  }
  std::vector<SourceFile> files;
  for (size_t i = 0; i < index.size(); ++i) {
    const Json& entry = index[i];
    if (!entry.is_string() || !IsValidName(entry.get<std::string>())) {
      return Fail(error, AssetPath(indexPath) + ": entry " + std::to_string(i) + " (" +
                             entry.dump(-1, ' ', false, Json::error_handler_t::replace) +
                             ") is not a name of letters, digits, '_' or '-'");
    }
    std::string name = entry.get<std::string>();
    for (const auto& f : files) {
      if (f.name == name)
        return Fail(error, AssetPath(indexPath) + ": \"" + name + "\" is listed twice");
    }
    std::string rel = "settings/" + name + ".json";
    auto text = ReadAssetFile(rel);
    if (!text) return Fail(error, AssetPath(rel) + ": cannot be read");
    files.push_back({name, AssetPath(rel), std::move(*text)});
  }
  ValueMap values;
  if (!Build(files, values, error)) return false;
  values_ = std::move(values);
  return true;
}

bool Settings::LoadFromTexts(const std::vector<std::pair<std::string, std::string>>& texts,
                             std::string* error) {
  std::vector<SourceFile> files;
  for (const auto& [name, text] : texts) {
    if (!IsValidName(name)) return Fail(error, "invalid settings name " + Quoted(name));
    files.push_back({name, "settings/" + name + ".json", text});
  }
  ValueMap values;
  if (!Build(files, values, error)) return false;
  values_ = std::move(values);
  return true;
}

void Settings::Clear() { values_.clear(); }

bool Settings::Override(std::string_view assignment, std::string* error) {
  auto eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    return Fail(error, "--set expects KEY=VALUE, got " + Quoted(assignment));
  }
  std::string_view key = assignment.substr(0, eq);
  std::string_view text = assignment.substr(eq + 1);
  auto it = values_.find(key);
  if (it == values_.end()) return Fail(error, "--set: unknown setting " + Quoted(key));

  Json value;
  try {
    value = Json::parse(text);
  } catch (const Json::parse_error&) {
    value = std::string(text);
  }
  it->second = std::move(value);
  return true;
}

bool Settings::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

const nlohmann::json* Settings::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  const Json* v = Find(key);
  if (!v) return std::string(defaultValue);
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number() || v->is_boolean()) return v->dump();
  return std::string(defaultValue);
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
  const Json* v = Find(key);
  if (!v || !v->is_number()) return defaultValue;
  constexpr double kMin = std::numeric_limits<int>::min();
  constexpr double kMax = std::numeric_limits<int>::max();
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(kMax) ? std::numeric_limits<int>::max()
                                                : static_cast<int>(u);
  }
  if (v->is_number_integer()) {
    auto i = v->get<std::int64_t>();
    if (i < kMin) return std::numeric_limits<int>::min();
    if (i > kMax) return std::numeric_limits<int>::max();
    return static_cast<int>(i);
  }
  double d = v->get<double>();
  if (std::isnan(d)) return defaultValue;
  if (d <= kMin) return std::numeric_limits<int>::min();
  if (d >= kMax) return std::numeric_limits<int>::max();
  return static_cast<int>(d);
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
  const Json* v = Find(key);
  if (!v || !v->is_number()) return defaultValue;
  return v->get<float>();
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
  const Json* v = Find(key);
  if (!v || !v->is_boolean()) return defaultValue;
  return v->get<bool>();
}

std::vector<std::string> Settings::GetStringList(
    std::string_view key, const std::vector<std::string>& defaultValue) const {
  const Json* v = Find(key);
  if (!v || !v->is_array()) return defaultValue;
  std::vector<std::string> out;
  for (const auto& item : *v) {
    if (!item.is_string()) return defaultValue;
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::vector<std::string> Settings::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

}  // namespace platform
