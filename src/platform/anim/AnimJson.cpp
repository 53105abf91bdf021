/*
 * Gives the animation readers their checked access to JSON. Faults are reported with a JSON
 * pointer to the spot and reading goes on, so one pass can gather many of them. The readers of
 * single members return false only for a wrong type.
 */
#include "platform/anim/AnimJson.h"

#include <optional>

#include "platform/core/Schema.h"
#include "platform/store/JsonText.h"

namespace platform::animjson {

std::string Escape(std::string_view key) { return EscapeJsonPointer(key); }

// Only the new segment is escaped, since the pointer so far already is: "/tracks" and "a/b" give
// "/tracks/a~1b".
std::string Child(const std::string& ptr, std::string_view key) { return ptr + "/" + Escape(key); }
std::string Child(const std::string& ptr, size_t index) {
  return ptr + "/" + std::to_string(index);
}

// Only reports, and leaves the object as it is. The message lists the known keys, which helps with
// a misspelled one.
void CheckKeys(const json& j, std::initializer_list<std::string_view> known, const LoadContext& ctx,
               const std::string& ptr, std::string_view what) {
  for (auto& [k, v] : j.items()) {
    bool ok = false;
    for (auto name : known) ok = ok || k == name;
    if (ok) continue;
    std::string list;
    for (auto name : known) {
      if (!list.empty()) list += ", ";
      list += name;
    }
    ctx.Error(Child(ptr, k), "unknown key '" + k + "' of " + std::string(what) + " (" + list + ")");
  }
}

bool ReadNumber(const json& j, std::string_view key, float& out, const LoadContext& ctx,
                const std::string& ptr) {
  auto it = j.find(key);
  // An absent key counts as success and leaves the output untouched, so the caller's initial value
  // serves as the default.
  if (it == j.end()) return true;
  if (!it->is_number()) {
    ctx.Error(Child(ptr, key), "expected a number, got " + JsonTypeName(*it));
    return false;
  }
  out = it->get<float>();
  return true;
}

bool ReadBool(const json& j, std::string_view key, bool& out, const LoadContext& ctx,
              const std::string& ptr) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  // Strict about the type: the numbers 0 and 1 are not taken for booleans.
  if (!it->is_boolean()) {
    ctx.Error(Child(ptr, key), "expected true or false, got " + JsonTypeName(*it));
    return false;
  }
  out = it->get<bool>();
  return true;
}

bool ReadString(const json& j, std::string_view key, std::string& out, const LoadContext& ctx,
                const std::string& ptr) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_string()) {
    ctx.Error(Child(ptr, key), "expected a string, got " + JsonTypeName(*it));
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// The output is written only on success. The error for broken text has an empty pointer, since
// there is no document to point into.
bool Parse(const std::string& text, const std::string& file, json& out,
           std::vector<LoadError>& errors) {
  JsonReadOptions options;
  options.allowComments = true;
  std::string reason;
  std::optional<json> doc = ReadJson(text, options, &reason);
  if (!doc) {
    errors.push_back({file, "", "invalid JSON: " + reason});
    return false;
  }
  out = std::move(*doc);
  return true;
}

}  // namespace platform::animjson
