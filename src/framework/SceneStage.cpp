/*
 * Adds progress to a stage and logs the total, which is not capped: 3 steps of 2 make Fraction
 * 1.5.
 */
#include "framework/SceneStage.h"

#include "platform/core/Schema.h"

namespace farm {

void SceneStage::Describe(Schema<SceneStage>& s) {
  s.Field("ProgressToDone", &SceneStage::ProgressToDone)
      .Field("CurrentProgress", &SceneStage::CurrentProgress);
}

void SceneStage::Update(int count) {
  CurrentProgress += count;
  LogInfo("currentProgress {0}", CurrentProgress);
}

}  // namespace farm
