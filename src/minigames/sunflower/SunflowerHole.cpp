/*
 * Takes one hole from an open drop zone to a grown sunflower, counting progress once for the seeds
 * and once for the finished growth. Seeding switches on the trigger collider, which lets water
 * reach the hole. Water then drives the growth through the animator's speed, while GrowWatch polls
 * for the end state. The reset has to undo all of this, including a watch still waiting.
 */
#include "minigames/sunflower/SunflowerHole.h"

#include "framework/BaseSceneManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider2D.h"
#include "shell/Effects.h"
#include "toolkit/Disolve.h"

namespace farm {

FARM_REGISTER_COMPONENT(SunflowerHole);

void SunflowerHole::Describe(Schema<SunflowerHole>& s) {
  using Self = SunflowerHole;
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Self::SceneManager).Required();
  s.Field("Arrow", &Self::Arrow).Required();
  s.Field("Earth", &Self::Earth).Required();
  s.Field("Sunflower", &Self::Sunflower).Required();
  s.Field("SeedDropzone", &Self::SeedDropzone).Required();
  s.Field("SunflowerAnimator", &Self::SunflowerAnimator).Required();
  s.Field("Seed", &Self::Seed).Required();
  s.Field("Particles", &Self::Particles).Required();
  s.Field("Top", &Self::Top).Required();
  s.Method("ActivateDropzone", &Self::ActivateDropzone);
  s.Method("OnSeedDrop", &Self::OnSeedDrop);
  s.Method("Grow", &Self::Grow);
  s.Method("ShowParticles", &Self::ShowParticles);
  s.Method("UpdateProgress", &Self::UpdateProgress);
  s.Method("ResetToDefault", &Self::ResetToDefault);
}

// Looked up on first use and then kept, so a caller that comes before Awake, such as a reset,
// still gets the collider. The result can be null, and callers check it.
platform::BoxCollider2D* SunflowerHole::TriggerCollider() {
  if (!_triggerCollider) _triggerCollider = Owner().GetComponent<platform::BoxCollider2D>();
  return _triggerCollider.Get();
}

void SunflowerHole::Awake() {
  Reset::Awake();
  TriggerCollider();
}

void SunflowerHole::ActivateDropzone() {
  SeedDropzone->SetActive(true);
  Arrow->SetActive(true);
}

void SunflowerHole::OnSeedDrop() { StartRoutine(SeedDrop()); }

Routine SunflowerHole::SeedDrop() {
  // Counts the hole before anything is shown, as the scene manager uses the count to choose the
  // next hole to open.
  UpdateProgress();
  SeedDropzone->SetActive(false);
  Arrow->SetActive(false);
  Earth->Owner().SetActive(true);
  Earth->StartDisolve();
  Sunflower->SetActive(true);
  // Until this point the reset has kept the collider off, so water cannot start an unseeded hole.
  if (platform::BoxCollider2D* c = TriggerCollider()) c->SetEnabled(true);
  co_return;
}

bool SunflowerHole::IsWater(const platform::Collider2D& other) const {
  return other.GetGameObject() && other.Owner().CompareTag("Water");
}

void SunflowerHole::OnTriggerEnter2D(platform::Collider2D& other) {
  if (!IsWater(other)) return;
  // The first touch of water starts the animation and its one watch. Later touches just set the
  // speed, so growth goes on from where it stopped and is not counted twice.
  if (!_isSunflowerAnimationStarted) {
    _isSunflowerAnimationStarted = true;
    SunflowerAnimator->SetEnabled(true);
    SunflowerAnimator->SetTrigger("IsStart");
    StartRoutine(GrowWatch());
  }
  SunflowerAnimator->SetSpeed(1);
}

void SunflowerHole::OnTriggerExit2D(platform::Collider2D& other) {
  if (!IsWater(other)) return;
  // Speed 0 freezes the growth at its current frame instead of restarting it.
  SunflowerAnimator->SetSpeed(0);
}

// Every half second: has the growth reached its last state?
Routine SunflowerHole::GrowWatch() {
  while (true) {
    // The end state is noticed up to WatchInterval late: growth that ends 0.1 seconds after a
    // check is seen 0.4 seconds later.
    co_await Seconds(WatchInterval);
    if (SunflowerAnimator->IsTag("Finish")) break;
  }
  // The water may have left since the end state was reached, which would leave the speed at 0.
  SunflowerAnimator->SetSpeed(1);
  UpdateProgress();
}

void SunflowerHole::Grow() {
  Seed->Owner().SetActive(true);
  Top->Owner().SetActive(true);
}

void SunflowerHole::ShowParticles() {
  if (_isParticlesShowed) return;
  // Set before the spawn and cleared by the reset, so repeated calls add no second sparkle.
  _isParticlesShowed = true;
  SpawnEffect(*Particles, Seed->GetTransform().Position(), Quaternion::Identity(), &Owner(),
              ParticlesLifetime);
}

void SunflowerHole::UpdateProgress() { SceneManager->UpdateProgress(); }

void SunflowerHole::ResetToDefault() {
  // A GrowWatch left running could count progress for a sunflower that has just been reset.
  StopAllRoutines();
  if (platform::BoxCollider2D* c = TriggerCollider()) c->SetEnabled(false);
  Seed->ResetToDefault();
  Arrow->SetActive(false);
  _isSunflowerAnimationStarted = false;
  _isParticlesShowed = false;
  Sunflower->SetActive(false);
  SunflowerAnimator->SetEnabled(true);
  SunflowerAnimator->SetSpeed(1);
  SeedDropzone->SetActive(false);
  Earth->ResetToDefault();
  Earth->Owner().SetActive(false);
  Top->ResetToDefault();
  Reset::ResetToDefault();
}

}  // namespace farm
