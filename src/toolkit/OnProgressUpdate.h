#pragma once
#include "shell/SharedTypes.h"

namespace farm {

class BaseSceneManager;

// Fires its event lists when its stage reaches Progress steps, or, with Progress 0, when the
// stage begins; Delay seconds later when Delay is positive.
class OnProgressUpdate : public Component, public IUpdateProgress, public IStageChange {
 public:
  Handle<BaseSceneManager> SceneManager;
  StageType Stage = StageType::Stage1;
  int Progress = 0;
  float Delay = 0;
  Event<> InvokeEvent;
  Vector3 Vector{};
  platform::Vector3Event Vector3Event;

  // Registers with the scene manager's progress and stage lists, once each.
  void Awake() override;
  void OnUpdateProgress(int currentStage, int progress) override;
  void OnStageChange(StageType stage) override;

  static void Describe(Schema<OnProgressUpdate>& s);

 private:
  void Fire();
  void Invoke();
  Routine DelayedInvoke(float delay);
};

}  // namespace farm
