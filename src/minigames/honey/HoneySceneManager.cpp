/*
 * Leads the round through five stages. OnStageChange prepares each one by switching objects on and
 * handing control to the hives, the extractor and the close-up, while OnUpdateProgress matters
 * only in Stage1, where it releases further bees as others are chased. The smoker copy and the
 * bees' sound outlive the call that starts them, so both are remembered for later clean-up.
 * OnReset clears what was made during play, and ResetList covers the placed objects.
 */
#include "minigames/honey/HoneySceneManager.h"

#include "framework/HandController.h"
#include "minigames/honey/Hive.h"
#include "minigames/honey/HoneyHeath.h"
#include "minigames/honey/HoneyHeathBig.h"
#include "minigames/honey/Smoker.h"
#include "platform/core/TypeRegistry.h"
#include "shell/Fade.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"
#include "toolkit/ProgressBarBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(HoneySceneManager);

void HoneySceneManager::Describe(Schema<HoneySceneManager>& s) {
  using Self = HoneySceneManager;
  s.Base<BaseSceneManager>("BaseSceneManager");
  s.Field("Hand", &Self::Hand).Required();
  s.Field("HandSkin", &Self::HandSkin);
  s.Field("TrashHolder", &Self::TrashHolder).Required();
  s.Field("ProgressBar", &Self::ProgressBar).Required();
  s.Field("Bees", &Self::Bees).Required().MinLength(BeeCount);
  s.Field("HandItem", &Self::HandItem).Required();
  s.Field("Smoker", &Self::Smoker).Required();
  s.Field("Hives", &Self::Hives).Required().MinLength(1);
  s.Field("HoneyHeath", &Self::HoneyHeath).Required();
  s.Field("Background2", &Self::Background2).Required();
  s.Field("HoneyHeathBig", &Self::HoneyHeathBig).Required();
  s.Field("FullJars", &Self::FullJars).Required().MinLength(1);
  s.Field("Fade", &Self::Fade).Required();
}

// Needs an exact match: 3 gives bees 3, 4 and 5, while 2 has no wave and returns a count of 0,
// which activates nothing. Each wave starts when all earlier bees are gone: 1, then 1 + 2 = 3,
// then 3 + 3 = 6; the last four make ten.
HoneySceneManager::BeeWave HoneySceneManager::WaveAt(int progress) {
  for (const BeeWave& wave : BeeWaves) {
    if (wave.progress == progress) return wave;
  }
  return {progress, 0, 0};
}

void HoneySceneManager::Awake() {
  // Everything that needs a reset is entered before the base Awake, including each hive, jar and
  // bee.
  ResetList.Add(Smoker.Get());
  ResetList.Add(HoneyHeath.Get());
  ResetList.Add(HoneyHeathBig.Get());
  for (auto& hive : Hives) ResetList.Add(hive.Get());
  for (auto& jar : FullJars) ResetList.Add(jar.Get());
  for (auto& bee : Bees) ResetList.Add(bee.Get());
  BaseSceneManager::Awake();
}

void HoneySceneManager::OnReset() {
  ProgressBar->ResetToDefault();
  Background2->SetActive(false);
  Hand->ResetToDefault();
  // Goes through a snapshot, since destroying children can change the list being walked. Each
  // handle is checked in case its object is already gone.
  for (auto& child : ChildSnapshot(TrashHolder->Owner().Children())) {
    if (GameObject* g = child.Get()) platform::Destroy(g);
  }
  // The smoker the hand let go of goes wherever its drag has taken it.
  if (GameObject* copy = _smokerCopy.Get()) platform::Destroy(copy);
  _smokerCopy.Reset();
  // The repeat channel is shared with the extractor's handle, so it is stopped here only while the
  // bees' sound is on it.
  if (_isBeeSound) GameManager::Instance().StopRepeatSound();
  _isBeeSound = false;
}

void HoneySceneManager::ActivateBees(int progress) {
  const BeeWave wave = WaveAt(progress);
  for (int i = wave.first; i < wave.first + wave.count; ++i) {
    // The check skips indexes beyond the list if it is shorter than the waves expect.
    if (i < static_cast<int>(Bees.size())) Bees[i]->Owner().SetActive(true);
  }
}

void HoneySceneManager::PutSmokerAway() {
  // The copy may no longer exist, and then there is nothing to send away.
  GameObject* copy = _smokerCopy.Get();
  if (copy) SendAway(*copy);
}

void HoneySceneManager::ShowCloseUp() {
  HoneyHeath->Owner().SetActive(false);
  Background2->SetActive(true);
  HoneyHeathBig->Owner().SetActive(true);
}

void HoneySceneManager::HideCloseUp() {
  Background2->SetActive(false);
  HoneyHeathBig->Owner().SetActive(false);
  GameObject& basketObject = Basket->Owner();
  basketObject.SetActive(true);
  if (Move* move = basketObject.GetComponent<Move>()) {
    Vector3 target = BasketPosition();
    // Only x follows the screen: a factor of 1.5 takes 0.442 to 0.663.
    target.x *= ScreenDifference();
    move->StartMove(target);
  }
}

void HoneySceneManager::OnStageChange(StageType stage) {
  GameManager& game = GameManager::Instance();
  switch (stage) {
    case StageType::Stage1:
      // No bee has been chased yet to trigger OnUpdateProgress, so the first wave is released
      // here.
      ActivateBees(0);
      ProgressBar->Show();
      Hand->SetSkin(HandSkin);
      // The copy is kept because PutSmokerAway and OnReset both need to reach it later.
      _smokerCopy = Hand->SetItem(HandItem.Get(), {0, 0, 0}, true);
      game.PlayFarmSound("HandWithSmoker");
      game.PlayRepeatSound("FlyBeeSound");
      _isBeeSound = true;
      // The hand is shown last, once it has its skin and holds the smoker.
      Hand->Owner().SetActive(true);
      break;
    case StageType::Stage2:
      ProgressBar->Hide();
      PutSmokerAway();
      for (auto& hive : Hives) hive->ActivateHive();
      break;
    case StageType::Stage3: {
      // The combs become draggable in the same step that brings in the extractor they are dropped
      // on.
      for (auto& hive : Hives) hive->ActivateHoneyComb();
      game.PlayFarmSound("HoneyHeathJoin");
      GameObject& heath = HoneyHeath->Owner();
      heath.SetActive(true);
      if (Move* move = heath.GetComponent<Move>()) move->StartMove();
      break;
    }
    case StageType::Stage4: {
      // The callback holds a handle instead of a raw pointer, so it does nothing if the manager is
      // gone when the fade calls it.
      Routine fade = Fade->BeginFade([self = Handle<HoneySceneManager>(this)] {
        if (HoneySceneManager* m = self.Get()) m->ShowCloseUp();
      });
      StartRoutine(std::move(fade));
      break;
    }
    case StageType::Stage5: {
      Routine fade = Fade->BeginFade([self = Handle<HoneySceneManager>(this)] {
        if (HoneySceneManager* m = self.Get()) m->HideCloseUp();
      });
      StartRoutine(std::move(fade));
      // The full jars are switched on at once, without waiting for the fade's callback.
      for (auto& jar : FullJars) jar->Owner().SetActive(true);
      break;
    }
    default:
      break;
  }
}

void HoneySceneManager::OnUpdateProgress(int currentStage, int progress) {
  // The bar and the waves belong to Stage1; later stages count their progress without any work
  // here.
  if (currentStage != static_cast<int>(StageType::Stage1)) return;
  SceneStage* stage = CurrentStage();
  if (!stage) return;
  ProgressBar->SetProgress(stage->Fraction());
  // The first chased bee brings in two more, so the sound changes along with the wave.
  if (progress == 1) GameManager::Instance().PlayRepeatSound("FlyBeeSoundMany");
  ActivateBees(progress);
  if (stage->IsDone()) {
    GameManager::Instance().StopRepeatSound();
    // Cleared with the sound, so a later OnReset doesn't stop whatever then uses the repeat
    // channel.
    _isBeeSound = false;
  }
}

}  // namespace farm
