/*
 * Keeps two counters as a JSON record in the preference store. Methods that use the record call
 * Load first, which reads the store once; RewriteSave then writes the whole record back. A record
 * that cannot be read is logged and replaced by defaults.
 */
#include "shell/Save.h"

#include <nlohmann/json.hpp>

#include "platform/core/TypeRegistry.h"
#include "platform/store/PrefStore.h"
#include "platform/store/Printable.h"

namespace farm {

FARM_REGISTER_COMPONENT(Save);

std::string SaveObject::ToJson() const {
  nlohmann::ordered_json j;
  j["selectContentUniqueCount"] = selectContentUniqueCount;
  j["showInterUniqueCount"] = showInterUniqueCount;
  return j.dump();
}

bool SaveObject::FromJson(const std::string& text, SaveObject& out, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // With exceptions turned off, the parser reports bad text through a discarded value.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("not JSON");
  if (!j.is_object()) return fail("not a JSON object");
  // Fields are read into a copy, so a failure at the second key leaves out unchanged.
  SaveObject read = out;
  for (auto [key, field] : {std::pair{"selectContentUniqueCount", &read.selectContentUniqueCount},
                            std::pair{"showInterUniqueCount", &read.showInterUniqueCount}}) {
    auto it = j.find(key);
    if (it == j.end()) continue;
    if (!it->is_number_integer()) return fail(std::string(key) + " is not an integer");
    auto v = it->get<long long>();
    // Checked before narrowing: 3000000000 is a valid JSON integer but does not fit an int and is
    // refused.
    if (v < INT32_MIN || v > INT32_MAX) return fail(std::string(key) + " is out of range");
    *field = static_cast<int>(v);
  }
  out = read;
  return true;
}

void Save::Describe(Schema<Save>& s) {
  s.Method("SelectedContentUnique", &Save::SelectedContentUnique)
      .Method("RewriteSave", &Save::RewriteSave);
}

void Save::Awake() {
  Singleton<Save>::Awake();
  if (IsTheInstance()) Load();
}

void Save::Load() {
  if (loaded_) return;
  // Set before the work below, because RewriteSave calls Load again and would otherwise recurse
  // without end.
  loaded_ = true;
  PrefStore& store = PrefStore::Instance();
  if (!store.HasKey(SAVE_KEY)) {
    saveObject = SaveObject{};
    RewriteSave();
    return;
  }
  std::string text = store.GetString(SAVE_KEY);
  std::string error;
  SaveObject read;
  if (!SaveObject::FromJson(text, read, &error)) {
    LogWarning("Save: the stored record cannot be read ({0}): \"{1}\"; starting from defaults",
               error, Printable(text));
    saveObject = SaveObject{};
    RewriteSave();
    return;
  }
  saveObject = read;
}

void Save::SelectedContentUnique() {
  Load();
  ++saveObject.selectContentUniqueCount;
  RewriteSave();
}

void Save::RewriteSave() {
  // Loading first keeps an early call from overwriting the stored record with defaults.
  Load();
  PrefStore::Instance().SetString(SAVE_KEY, saveObject.ToJson());
}

void Save::OnApplicationPause(bool /*paused*/) {
  if (IsTheInstance()) RewriteSave();
}

void Save::OnApplicationQuit() {
  if (IsTheInstance()) RewriteSave();
}

}  // namespace farm
