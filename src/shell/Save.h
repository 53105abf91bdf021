#pragma once
#include <string>

#include "shell/Singleton.h"

namespace farm {

// The record kept under the "Save" preference key.
struct SaveObject {
  int selectContentUniqueCount = 0;
  int showInterUniqueCount = 0;

  // Compact JSON, fields in this order: {"selectContentUniqueCount":2,"showInterUniqueCount":0}.
  std::string ToJson() const;
  // Missing keys keep their defaults and unknown keys are ignored. False, with `error` set and
  // `out` untouched, when `text` is not a JSON object or a field is not an integer.
  static bool FromJson(const std::string& text, SaveObject& out, std::string* error = nullptr);
};

// Owns the "Save" record: reads it on creation (writing the defaults on first start) and writes
// it after each change, on pause and resume, and on quit.
class Save : public Singleton<Save> {
 public:
  static constexpr const char* SAVE_KEY = "Save";

  SaveObject saveObject;

  int SelectContentUniqueCount() {
    Load();
    return saveObject.selectContentUniqueCount;
  }
  void SelectedContentUnique();
  void RewriteSave();

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  static void Describe(Schema<Save>& s);

 private:
  // Reads the stored record once; also when used before its creation call.
  void Load();
  bool loaded_ = false;
};

}  // namespace farm
