/*
 * Takes one tomato hole through digging, throwing the earth, planting and watering. Stage changes
 * switch on the parts a stage needs, while events and water triggers do the work and report
 * progress to the scene manager. A flag for each step makes a repeated event harmless, so each
 * step counts once per reset. Throwing and growing finish in routines, which is why the reset
 * stops these as well as clearing the flags.
 */
#include "minigames/tomatoes/TomatoesHole.h"

#include "framework/BaseSceneManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "shell/Effects.h"
#include "shell/GameManager.h"
#include "toolkit/Disolve.h"
#include "toolkit/Dropzone.h"

namespace farm {

FARM_REGISTER_COMPONENT(TomatoesHole);

void TomatoesHole::Describe(Schema<TomatoesHole>& s) {
  using Self = TomatoesHole;
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Self::SceneManager).Required();
  s.Field("Particles", &Self::Particles).Required();
  s.Field("HoleEarthDisolve", &Self::HoleEarthDisolve).Required();
  s.Field("HoleEarthHolder", &Self::HoleEarthHolder).Required();
  s.Field("EarthHolder", &Self::EarthHolder).Required();
  s.Field("Earth", &Self::Earth).Required().MinLength(1);
  s.Field("GroundDropzone", &Self::GroundDropzone).Required();
  s.Field("DigShovel", &Self::DigShovel).Required();
  s.Field("Collider2D", &Self::Collider2D).Required();
  s.Field("EarthCollider2D", &Self::EarthCollider2D).Required();
  s.Field("SeedDropzone", &Self::SeedDropzone).Required();
  s.Field("BushAnimator", &Self::BushAnimator).Required();
  s.Field("Seed", &Self::Seed).Required();
  s.Field("Bush", &Self::Bush).Required();
  s.Method("OnDig", &Self::OnDig);
  s.Method("OnThrow", &Self::OnThrow);
  s.Method("OnDrop", &Self::OnDrop);
  s.Method("UpdateProgress", &Self::UpdateProgress);
  s.Method("ResetToDefault", &Self::ResetToDefault);
}

void TomatoesHole::Awake() {
  BaseSceneManager& manager = *SceneManager;
  // The list is checked first, so that a repeated Awake does not make the hole hear each stage
  // change twice.
  if (!manager.StageChangeList.Contains(this)) manager.StageChangeList.Add(this);
  // The ground zone takes earth only from the shovel's throw (which fires its event itself): a
  // plain drop of the loaded shovel there would count a throw that never happened.
  GroundDropzone->Type = DropzoneType::Ignore;
  Reset::Awake();
}

void TomatoesHole::UpdateProgress() { SceneManager->UpdateProgress(); }

void TomatoesHole::OnStageChange(StageType stage) {
  switch (stage) {
    case StageType::Stage2:
      SeedDropzone->Owner().SetActive(true);
      break;
    case StageType::Stage3:
      // OnDig switched this collider off; the watering stage needs it again for the water
      // triggers.
      Collider2D->SetEnabled(true);
      BushAnimator->Owner().SetActive(true);
      break;
    case StageType::Stage4:
      // Stops the animator from driving the bush any further; the reset enables it again.
      BushAnimator->SetEnabled(false);
      break;
    default:
      break;
  }
}

void TomatoesHole::OnDig(GameObject* gameObj) {
  // The event can carry an object other than this hole, so the hole reacts to its own object
  // alone. Digging itself adds no progress; the throw does.
  if (gameObj != &Owner() || _isDigDone) return;
  _isDigDone = true;
  Collider2D->SetEnabled(false);
  HoleEarthHolder->SetActive(false);
  EarthHolder->Owner().SetActive(true);
}

void TomatoesHole::OnThrow() {
  // Each ground zone takes one throw.
  if (_isThrown) return;
  // Set before the routine starts, so a second throw during the ThrowTime wait is ignored too.
  _isThrown = true;
  StartRoutine(ThrowRoutine());
}

// Shows the digging shovel for ThrowTime, then swaps it for the piles of earth. Progress is
// counted a frame after the piles appear, and the drag item is made active after that.
Routine TomatoesHole::ThrowRoutine() {
  DigShovel->SetActive(true);
  co_await Seconds(ThrowTime);

  GameManager::Instance().PlayFarmSound("MagicShort", 3);
  DigShovel->SetActive(false);
  EarthCollider2D->SetEnabled(false);
  SpawnParticles(EarthHolder->GetTransform().Position());
  for (auto& pile : Earth) pile->SetActive(true);
  co_await NextFrame;

  SceneManager->UpdateProgress();
  // The shovel comes back for the next hole.
  GroundDropzone->SetActiveDragItem(true);
}

void TomatoesHole::OnDrop() {
  if (_isPlanted) return;
  // Set first, so a second drop on the same zone neither restarts the dissolves nor counts again.
  _isPlanted = true;
  Seed->SetActive(true);
  HoleEarthDisolve->StartDisolve();
  EarthHolder->StartDisolve();
  Seed->SetActive(false);
  Bush->SetActive(true);
  SceneManager->UpdateProgress();
}

void TomatoesHole::OnTriggerEnter2D(platform::Collider2D& other) {
  // Once the bush has grown, water no longer touches the animator, so a hose moving off cannot
  // freeze it.
  if (!other.Owner().CompareTag("Water") || _isGrown) return;
  // The trigger and the watch start with the first water. Coming back with more water just sets
  // the speed to 1, and growth goes on from where it paused.
  if (!_isBushAnimationStarted) {
    _isBushAnimationStarted = true;
    BushAnimator->SetEnabled(true);
    BushAnimator->SetTrigger("IsStart");
    StartRoutine(CompletionWatch());
  }
  BushAnimator->SetSpeed(1);
}

void TomatoesHole::OnTriggerExit2D(platform::Collider2D& other) {
  if (!other.Owner().CompareTag("Water") || _isGrown) return;
  BushAnimator->SetSpeed(0);
}

// Checks about once a frame whether the animator has reached its "Finish" state, then shows the
// sparkle, counts the bush and ends. While the speed is 0 the watch keeps waiting.
Routine TomatoesHole::CompletionWatch() {
  while (true) {
    const float frame = Time::DeltaTime();
    co_await Seconds(frame);
    // Fetched anew after each wait, since the animator can be gone by then; the watch then ends
    // without counting.
    platform::Animator* animator = BushAnimator.Get();
    if (!animator) co_return;
    if (!animator->IsTag("Finish")) continue;
    Vector3 at = GetTransform().Position();
    // Lifts the sparkle from the hole's own position up to the bush.
    at.y += BushParticlesRise;
    SpawnParticles(at);
    GameManager::Instance().PlayFarmSound("MagicShort", 0);
    animator->SetSpeed(1);
    // From here on the trigger handlers leave the animator alone, so the speed of 1 set just
    // before stays.
    _isGrown = true;
    SceneManager->UpdateProgress();
    co_return;
  }
}

void TomatoesHole::SpawnParticles(Vector3 at) {
  SpawnEffect(*Particles, at, Quaternion::Identity(), &Owner(), ParticlesLifetime);
}

void TomatoesHole::ResetToDefault() {
  _isBushAnimationStarted = false;
  _isGrown = false;
  _isThrown = false;
  _isPlanted = false;
  // Ends a throw or a growth watch still waiting, which could otherwise count progress after the
  // reset.
  StopAllRoutines();
  platform::Animator& bush = *BushAnimator;
  bush.Owner().SetActive(false);
  bush.SetEnabled(true);
  bush.SetSpeed(1);
  // The grown bush's animator kept its last state: start it again from the planted seed.
  bush.SetController(bush.Controller.Asset);
  SeedDropzone->Reset();
  SeedDropzone->Owner().SetActive(false);
  GroundDropzone->Reset();
  Bush->SetActive(false);
  HoleEarthHolder->SetActive(true);
  Seed->SetActive(false);
  // The dissolves run their routines on their own components, so the stop above does not reach
  // them. They are stopped before their reset, so that no running dissolve changes the restored
  // look.
  HoleEarthDisolve->StopAllRoutines();
  HoleEarthDisolve->ResetToDefault();
  EarthHolder->StopAllRoutines();
  EarthHolder->ResetToDefault();
  EarthHolder->Owner().SetActive(false);
  DigShovel->SetActive(false);
  // Both colliders are needed again: digging switched this one off and the throw switched off the
  // earth's.
  Collider2D->SetEnabled(true);
  EarthCollider2D->SetEnabled(true);
  for (auto& pile : Earth) pile->SetActive(false);
  _isDigDone = false;
  Reset::ResetToDefault();
}

}  // namespace farm
