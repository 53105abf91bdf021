#pragma once
#include "shell/Common.h"

namespace farm {

// One stage of a mini-game: done after ProgressToDone progress steps.
struct SceneStage {
  int ProgressToDone = 1;
  int CurrentProgress = 0;

  bool IsDone() const { return CurrentProgress >= ProgressToDone; }
  // The share of the stage done, for a progress bar: 1 for a stage that needs no progress.
  float Fraction() const {
    return ProgressToDone > 0
               ? static_cast<float>(CurrentProgress) / static_cast<float>(ProgressToDone)
               : 1.0f;
  }
  // Adds `count` steps and logs the new count.
  void Update(int count);
  void Reset() { CurrentProgress = 0; }

  static void Describe(Schema<SceneStage>& s);
};

}  // namespace farm
