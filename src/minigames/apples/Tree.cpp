#include "minigames/apples/Tree.h"

#include "framework/BaseSceneManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "shell/Effects.h"
#include "shell/GameManager.h"
#include "toolkit/Disolve.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"
#include "toolkit/Shovel.h"

namespace farm {

FARM_REGISTER_COMPONENT(Tree);

void Tree::Describe(Schema<Tree>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Tree::SceneManager).Required();
  s.Field("ShovelDropzone", &Tree::ShovelDropzone).Required();
  s.Field("DigShovel", &Tree::DigShovel).Required();
  s.Field("GroundDropzone", &Tree::GroundDropzone).Required();
  s.Field("TreeEarth", &Tree::TreeEarth).Required().MinLength(Throws);
  s.Field("TreeEarthHolder", &Tree::TreeEarthHolder).Required();
  s.Field("Earth", &Tree::Earth).Required().MinLength(Throws);
  s.Field("EarthHolder", &Tree::EarthHolder).Required();
  s.Field("SeedDropzone", &Tree::SeedDropzone).Required();
  s.Field("TreeImage", &Tree::TreeImage).Required();
  s.Field("Collider2D", &Tree::Collider2D).Required();
  s.Field("FertilizerAnimator", &Tree::FertilizerAnimator).Required();
  s.Field("TreeAnimator", &Tree::TreeAnimator).Required();
  s.Field("Particles", &Tree::Particles).Required();
  s.Method("Dig", &Tree::Dig);
  s.Method("Throw", &Tree::Throw);
  s.Method("OnSeedDrop", &Tree::OnSeedDrop);
  s.Method("ResetToDefault", &Tree::ResetToDefault);
}

void Tree::Awake() {
  Reset::Awake();
  // The heap takes earth only from the shovel's throw (which fires its event itself): a plain
  // drop of the loaded shovel there would count a throw that never happened.
  GroundDropzone->Type = DropzoneType::Ignore;
}

void Tree::OnStageChange(StageType stage) {
  switch (stage) {
    case StageType::Stage2:
      ShovelDropzone->SetActive(false);
      SeedDropzone->Owner().SetActive(true);
      break;
    case StageType::Stage3:
      Collider2D->SetEnabled(true);
      break;
    case StageType::Stage4:
      TreeAnimator->SetEnabled(false);
      break;
    case StageType::Stage6:
      Collider2D->SetEnabled(false);
      break;
    default:
      break;
  }
}

void Tree::Dig() {
  StartRoutine(DigRoutine());
  if (_currentEarthIndex < static_cast<int>(TreeEarth.size())) {
    TreeEarth[_currentEarthIndex]->SetActive(false);
  }
}

Routine Tree::DigRoutine() {
  ShovelDropzone->SetActive(false);
  co_await Seconds(DigHideTime);
  ShovelDropzone->SetActive(true);
}

void Tree::Throw() { StartRoutine(ThrowRoutine()); }

Routine Tree::ThrowRoutine() {
  DigShovel->SetActive(true);
  co_await Seconds(ThrowTime);

  GameManager::Instance().PlayFarmSound("MagicShort", 3);
  DigShovel->SetActive(false);
  if (_currentEarthIndex < static_cast<int>(Earth.size())) {
    Earth[_currentEarthIndex]->SetActive(true);
  }
  ShowParticles();
  ++_currentEarthIndex;
  co_await NextFrame;

  SceneManager->UpdateProgress();
  // The shovel comes back for the next dig, or, after the last throw, leaves.
  GroundDropzone->SetActiveDragItem(true);
  if (_currentEarthIndex >= Throws) {
    DragBehaviour* item = GroundDropzone->DragItem.Get();
    if (Shovel* shovel = item ? item->Owner().GetComponent<Shovel>() : nullptr) shovel->End();
  }
}

void Tree::ShowParticles() {
  SpawnEffect(*Particles, EarthHolder->GetTransform().Position(), Quaternion::Identity(), &Owner(),
              ParticlesLifetime);
}

void Tree::OnSeedDrop() {
  TreeImage->SetActive(true);
  TreeAnimator->SetEnabled(true);
  for (auto& earth : TreeEarth) earth->SetActive(true);
  TreeEarthHolder->StartDisolve();
  EarthHolder->StartDisolve();
  SceneManager->UpdateProgress();
}

void Tree::OnTriggerEnter2D(platform::Collider2D& other) {
  GameObject& o = other.Owner();
  if (o.CompareTag("Water")) {
    // The grown tree has counted: water crossing it later (the hose on its way out) starts
    // nothing.
    if (_isGrown) return;
    if (!TreeAnimator->Enabled() || !TreeAnimator->Owner().ActiveInHierarchy()) {
      GameManager::Instance().PlayFarmSound("TreeGrowing", 0);
      TreeAnimator->SetEnabled(true);
      TreeAnimator->SetTrigger("IsStart");
      FertilizerAnimator->SetTrigger("IsStart");
      FertilizerAnimator->SetSpeed(1);
      StartRoutine(FinishWait(TreeAnimator, true));
    }
    TreeAnimator->SetSpeed(1);
  } else if (o.CompareTag("Fertilizer")) {
    if (!FertilizerAnimator->Enabled() || !FertilizerAnimator->Owner().ActiveInHierarchy()) {
      FertilizerAnimator->Owner().SetActive(true);
      FertilizerAnimator->SetEnabled(true);
      FertilizerAnimator->SetTrigger("IsStart");
      StartRoutine(FinishWait(FertilizerAnimator, false));
    }
    FertilizerAnimator->SetSpeed(1);
  }
}

void Tree::OnTriggerExit2D(platform::Collider2D& other) {
  GameObject& o = other.Owner();
  if (o.CompareTag("Water")) {
    TreeAnimator->SetSpeed(0);
  } else if (o.CompareTag("Fertilizer") || o.CompareTag("FertilizerOff")) {
    FertilizerAnimator->SetSpeed(0);
  }
}

// Counts the animation once its final state (tagged "Finish") is reached; the grown tree's
// animator is switched off there, keeping its last pose.
Routine Tree::FinishWait(Handle<platform::Animator> animator, bool isDisable) {
  while (true) {
    const float frame = Time::DeltaTime();
    co_await Seconds(frame);
    platform::Animator* a = animator.Get();
    if (!a) co_return;
    if (!a->IsTag("Finish")) continue;
    if (isDisable) {
      a->SetEnabled(false);
      if (a == TreeAnimator.Get()) _isGrown = true;
    } else {
      a->SetSpeed(1);
    }
    SceneManager->UpdateProgress();
    co_return;
  }
}

void Tree::ResetToDefault() {
  StopAllRoutines();
  Collider2D->SetEnabled(false);
  TreeAnimator->SetEnabled(false);
  // The grown tree's animator was switched off in its last state, and hiding its object does
  // not start a switched-off animator afresh: start it again from the seedling here.
  TreeAnimator->SetController(TreeAnimator->Controller.Asset);
  TreeImage->SetActive(false);
  ShovelDropzone->SetActive(true);
  SeedDropzone->Owner().SetActive(false);
  _currentEarthIndex = 0;
  _isGrown = false;
  // The earth, the heap and the fertiliser of the last play go back to how the spot began.
  DigShovel->SetActive(false);
  for (auto& earth : TreeEarth) earth->SetActive(true);
  for (auto& layer : Earth) layer->SetActive(false);
  TreeEarthHolder->StopAllRoutines();
  TreeEarthHolder->ResetToDefault();
  EarthHolder->StopAllRoutines();
  EarthHolder->ResetToDefault();
  GroundDropzone->Reset();
  SeedDropzone->Reset();
  FertilizerAnimator->Owner().SetActive(false);
  Reset::ResetToDefault();
}

}  // namespace farm
