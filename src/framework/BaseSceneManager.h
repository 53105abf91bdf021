#pragma once
#include <string>
#include <vector>

#include "framework/InterfaceList.h"
#include "framework/InterfaceRef.h"
#include "framework/SceneStage.h"
#include "shell/LevelEnd.h"
#include "shell/SharedTypes.h"

namespace farm {

class Reset;

// Runs one mini-game: its stages in order, one progress step at a time, announcing each stage to
// the subclass and then to the registered listeners; resets every registered object whenever the
// mini-game is shown or hidden; plays the shared level end after the last stage and then tells
// the scene holder.
//
// Subclasses add their resettables to ResetList in Awake before calling BaseSceneManager::Awake.
// FinishStage() may be called from inside OnStageChange: the next stage is then announced before
// the listeners of the stage just announced have heard of it.
class BaseSceneManager : public Component {
 public:
  std::vector<SceneStage> Stages;
  InterfaceList<IUpdateProgress> UpdateProgressList;
  InterfaceList<IStageChange> StageChangeList;
  InterfaceList<IResetable> ResetList;
  // Own transform, taken on creation.
  Handle<platform::Transform> Transform;
  InterfaceRef<ILevelDone> SceneHolder;
  Handle<farm::Reset> Basket;
  // Optional: the celebrating character, shown only during the level end; empty means none.
  Handle<GameObject> Character;
  std::string CharacterAnimatorParametr;
  Handle<GameObject> Rays;
  std::string ItemsDropSound;
  InterfaceRef<ILevelEndSticker> crosspSticker;

  // The running stage (the first after activation); null without stages.
  SceneStage* CurrentStage();
  int CurrentStageIndex() const { return _currentStage; }
  // True from the last stage's completion until the next reset.
  bool IsLevelEnd() const { return _isLevelEnd; }
  static float ScreenDifference();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // One step of progress in the running stage. Ignored once the level end has begun.
  void UpdateProgress();
  // Completes the running stage at once (the reported progress is ProgressToDone + 1).
  void FinishStage();
  // Waits `delay` seconds, then one step. Start it on the manager, so a stage change cancels it.
  Routine DelayProgress(float delay);

  static void Describe(Schema<BaseSceneManager>& s);

 protected:
  // A tool the child is done with (the hose, the smoker) leaves: no more drags, and its Move
  // takes it to its place.
  static void SendAway(GameObject& tool);
  virtual void OnReset() {}
  virtual void OnUpdateProgress(int currentStage, int progress) = 0;
  // The level-end sequence, started on the manager after LevelEnd is announced.
  virtual Routine OnLevelEnd();
  virtual void OnStageChange(StageType stage) = 0;

  // Tells the subclass, then every listener.
  void UpdateStage(StageType stage);
  void ResetToDefault();

 private:
  Routine FirstStage();

  int _currentStage = -1;
  bool _isLevelEnd = false;
};

}  // namespace farm
