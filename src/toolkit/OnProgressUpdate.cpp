/*
 * Waits for a chosen point in a scene's progress, then fires two event lists, one plain and one
 * passing Vector. Awake subscribes the component to the scene manager; each of the two callbacks
 * tests its own condition, and both meet in Fire, which calls Invoke at once or through a delayed
 * routine.
 */
#include "toolkit/OnProgressUpdate.h"

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(OnProgressUpdate);

void OnProgressUpdate::Describe(Schema<OnProgressUpdate>& s) {
  using Self = OnProgressUpdate;
  s.Field("SceneManager", &Self::SceneManager).Required();
  s.Field("Stage", &Self::Stage);
  s.Field("Progress", &Self::Progress);
  s.Field("Delay", &Self::Delay);
  s.Field("InvokeEvent", &Self::InvokeEvent);
  s.Field("Vector", &Self::Vector);
  s.Field("Vector3Event", &Self::Vector3Event);
}

void OnProgressUpdate::Awake() {
  BaseSceneManager& manager = *SceneManager;
  if (!manager.UpdateProgressList.Contains(this)) manager.UpdateProgressList.Add(this);
  if (!manager.StageChangeList.Contains(this)) manager.StageChangeList.Add(this);
}

void OnProgressUpdate::OnUpdateProgress(int currentStage, int progress) {
  // An exact match, not a threshold: reports that jump from 2 to 4 do not fire a component waiting
  // for 3.
  if (currentStage == static_cast<int>(Stage) && progress == Progress) Fire();
}

void OnProgressUpdate::OnStageChange(StageType stage) {
  if (stage == Stage && Progress == 0) Fire();
}

void OnProgressUpdate::Fire() {
  if (Delay > 0) {
    StartRoutine(DelayedInvoke(Delay));
  } else {
    Invoke();
  }
}

void OnProgressUpdate::Invoke() {
  InvokeEvent.Invoke();
  Vector3Event.Invoke(Vector);
}

Routine OnProgressUpdate::DelayedInvoke(float delay) {
  co_await Seconds(delay);
  Invoke();
}

}  // namespace farm
