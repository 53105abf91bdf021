/*
 * Enabling the manager resets it, selects the first stage and announces Stage1 a second later.
 * From then on UpdateProgress drives everything: it counts a step, reports it, and once the stage
 * is full either moves to the next one or starts the OnLevelEnd routine. The stage index and the
 * level-end flag are shared by these paths, and they change before each announcement because the
 * callbacks may call back into the manager.
 */
#include "framework/BaseSceneManager.h"

#include "framework/InterfaceRefField.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"
#include "shell/Reset.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(BaseSceneManager);

void BaseSceneManager::Describe(Schema<BaseSceneManager>& s) {
  using Self = BaseSceneManager;
  s.Field("Stages", &Self::Stages);
  s.Field("SceneHolder", &Self::SceneHolder).Required();
  s.Field("Basket", &Self::Basket).Required();
  s.Field("Character", &Self::Character);
  s.Field("CharacterAnimatorParametr", &Self::CharacterAnimatorParametr);
  s.Field("Rays", &Self::Rays).Required();
  s.Field("ItemsDropSound", &Self::ItemsDropSound);
  s.Field("crosspSticker", &Self::crosspSticker).Required();
  s.Method("UpdateProgress", &Self::UpdateProgress);
  s.Method("FinishStage", &Self::FinishStage);
  s.Method("DelayProgress", &Self::DelayProgress);
}

SceneStage* BaseSceneManager::CurrentStage() {
  if (_currentStage < 0 || _currentStage >= static_cast<int>(Stages.size())) return nullptr;
  return &Stages[_currentStage];
}

float BaseSceneManager::ScreenDifference() { return GeneralSettings::ScreenDifference; }

void BaseSceneManager::Awake() {
  Transform = &GetTransform();
  // The basket joins ResetList here, so ResetToDefault covers it together with the subclass's
  // objects.
  ResetList.Add(Basket.Get());
}

void BaseSceneManager::OnEnable() {
  ResetToDefault();
  if (Stages.empty()) {
    // With -1 CurrentStage returns null, so progress reports end in a warning. FirstStage still
    // runs and announces Stage1.
    _currentStage = -1;
    LogWarning("Please add stage to SceneManager in {0} object", Owner().Name);
  } else {
    _currentStage = 0;
  }
  StartRoutine(FirstStage());
}

void BaseSceneManager::OnDisable() { ResetToDefault(); }

// Leaves _currentStage alone: after OnDisable it keeps its last value until OnEnable sets it
// again.
void BaseSceneManager::ResetToDefault() {
  // The rays of the last level end go with the character.
  if (GameObject* character = Character.Get()) character->SetActive(false);
  Rays->SetActive(false);
  for (auto& stage : Stages) stage.Reset();
  _isLevelEnd = false;
  // OnLevelEnd blocks input and does not lift the block itself; this call does.
  GameManager::UnblockInput();
  for (IResetable* r : ResetList.Snapshot()) r->ResetToDefault();
  OnReset();
}

Routine BaseSceneManager::FirstStage() {
  co_await Seconds(1);
  UpdateStage(StageType::Stage1);
}

void BaseSceneManager::UpdateStage(StageType stage) {
  OnStageChange(stage);
  for (IStageChange* listener : StageChangeList.Snapshot()) listener->OnStageChange(stage);
}

void BaseSceneManager::UpdateProgress() {
  // Late reports (an egg still falling) must not start a second level end.
  if (_isLevelEnd) return;
  SceneStage* stage = CurrentStage();
  if (!stage) {
    LogWarning("Please add stage to SceneManager in {0} object", Owner().Name);
    return;
  }
  stage->Update(1);
  // Copied before the callbacks run, so the subclass and the listeners all get the same pair even
  // if one of them changes the level.
  const int index = _currentStage;
  const int progress = stage->CurrentProgress;
  OnUpdateProgress(index, progress);
  for (IUpdateProgress* listener : UpdateProgressList.Snapshot()) {
    listener->OnUpdateProgress(index, progress);
  }
  // A callback may have advanced, ended or reset the level meanwhile.
  if (_isLevelEnd || _currentStage != index) return;
  stage = CurrentStage();
  if (!stage || stage->CurrentProgress < stage->ProgressToDone) return;
  // With 3 stages, finishing index 1 gives 2 < 3 and moves on to index 2; finishing index 2 gives
  // 3 < 3, which fails, and the level ends. The new index is also cast to StageType, so the enum's
  // order must match Stages.
  if (index + 1 < static_cast<int>(Stages.size())) {
    _currentStage = index + 1;
    // Must come before UpdateStage: it drops the finished stage's delayed steps, but would also
    // kill routines the new stage starts in OnStageChange.
    StopAllRoutines();
    UpdateStage(static_cast<StageType>(index + 1));
    return;
  }
  // Set before the announcement, so progress reported from inside it is ignored. Routines are not
  // stopped on this path; a DelayProgress still waiting wakes up and its step is dropped by this
  // flag.
  _isLevelEnd = true;
  UpdateStage(StageType::LevelEnd);
  StartRoutine(OnLevelEnd());
}

void BaseSceneManager::FinishStage() {
  if (_isLevelEnd) return;
  if (SceneStage* stage = CurrentStage()) stage->CurrentProgress = stage->ProgressToDone;
  UpdateProgress();
}

Routine BaseSceneManager::DelayProgress(float delay) {
  co_await Seconds(delay);
  UpdateProgress();
}

// From start to LevelDone it takes 7 seconds (2 + 5), or 7.3 when CharacterAnimatorParametr is
// set.
Routine BaseSceneManager::OnLevelEnd() {
  GameObject& basketObject = Basket->Owner();
  basketObject.SetActive(true);
  if (auto* drag = basketObject.GetComponent<DragBehaviour>()) drag->SetEnabled(false);
  if (auto* move = basketObject.GetComponent<Move>()) {
    move->StartMove();
    GameManager::Instance().PlayFarmSound("BasketLeft", 3);
  }
  co_await Seconds(2);

  GameManager::BlockInput();
  GameManager::Instance().PlayFarmSound(Random::Range(0, 2) == 0 ? "MainMagic" : "MainMagic1", 0);
  Rays->SetActive(true);
  if (crosspSticker->IsReady()) {
    crosspSticker->Show();
    crosspSticker->Play();
  } else {
    crosspSticker->Hide();
  }
  if (GameObject* character = Character.Get()) character->SetActive(true);
  if (!CharacterAnimatorParametr.empty()) {
    Handle<Animator> animator;
    if (GameObject* character = Character.Get()) animator = character->GetComponent<Animator>();
    if (Animator* a = animator.Get()) {
      // Speed 0 holds the animator still although its bool is already set, so the animation begins
      // 0.3 seconds later, together with ItemsDropSound. The wait and the sound happen even
      // without a character.
      a->SetSpeed(0);
      a->SetBool(CharacterAnimatorParametr, true);
    }
    co_await Seconds(0.3);
    GameManager::Instance().PlayFarmSound(ItemsDropSound, 1);
    if (Animator* a = animator.Get()) a->SetSpeed(1);
  }

  LogInfo("LevelDone");
  if (Scene* scene = Owner().GetScene()) {
    if (auto* analytics = scene->FindObjectOfType<ILevelEndAnalytics>()) {
      analytics->LogEventSelectContent();
    }
  }
  co_await Seconds(5);

  SceneHolder->LevelDone();
  if (GameObject* character = Character.Get()) character->SetActive(false);
}

void BaseSceneManager::SendAway(GameObject& tool) {
  if (auto* drag = tool.GetComponent<DragBehaviour>()) drag->SetEnabled(false);
  if (Move* move = tool.GetComponent<Move>()) move->StartMove();
}

}  // namespace farm
