/*
 * Plays the cow's side of the milk game as animations, with a routine that waits for the animator
 * to rest after eating or filling. OnStageChange records the stage and opens the can zone at
 * Stage2; Eat and FillCan block input, set a trigger and start Watch, which picks the follow-up. A
 * second milking leads through OnMilkingEnd to MoveCan, which slides the full can to a free place.
 * The input block is handed along this chain, so each path has to end in UnblockInput, directly or
 * through UpdateProgress.
 */
#include "minigames/milk/Cow.h"

#include <stdexcept>

#include "framework/BaseSceneManager.h"
#include "minigames/milk/WatchedController.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "shell/Effects.h"
#include "shell/GameManager.h"
#include "toolkit/Dropzone.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(Cow);

void Cow::Describe(Schema<Cow>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Cow::SceneManager).Required();
  s.Field("Animator", &Cow::Animator).Required();
  s.Field("HayDropzone", &Cow::HayDropzone).Required();
  s.Field("CanDropzone", &Cow::CanDropzone).Required();
  s.Field("Can", &Cow::Can).Required();
  s.Field("CanHint", &Cow::CanHint).Required();
  s.Field("SpawnParticles", &Cow::SpawnParticles).Required();
  s.Field("FullCanTemplate", &Cow::FullCanTemplate).Required();
  s.Field("Milk", &Cow::Milk).Required();
  s.Field("Tap", &Cow::Tap).Required();
  s.Field("Collider2D", &Cow::Collider2D).Required();
  s.Field("IsMilk", &Cow::IsMilk);
  s.Field("FullCanPositions", &Cow::FullCanPositions).Required().MinLength(1);
  s.Field("Move", &Cow::Move).Required();
  s.Method("Eat", &Cow::Eat);
  s.Method("ShowEmptyCan", &Cow::ShowEmptyCan);
  s.Method("OnClick", &Cow::OnClick);
  s.Method("Remove", &Cow::Remove);
  s.Method("FillCan", &Cow::FillCan);
  s.Method("UpdateProgress", &Cow::UpdateProgress);
  s.Method("OnMoveDone", &Cow::OnMoveDone);
  s.Method("ResetToDefault", &Cow::ResetToDefault);
}

// A controller whose watches would end at once or never stops here, naming its faults.
void Cow::OnLoaded() {
  Reset::OnLoaded();
  const platform::AnimatorController* controller = Animator->GetController();
  if (!controller) throw std::runtime_error("the cow's animator has no controller");
  // IsEat and IsFillCan are the triggers Watch waits on, so their way back to rest is checked too;
  // IsWalk and IsHay need no more than to exist with the right type.
  auto faults =
      CheckWatchedController(*controller, {{"IsEat"}, {"IsFillCan"}}, {"IsWalk"}, {"IsHay"});
  if (faults.empty()) return;
  std::string text;
  for (auto& f : faults) text += (text.empty() ? "" : "; ") + f;
  throw std::runtime_error(text);
}

// MoveCan uses up this copy from the front, so it is refilled on enabling while FullCanPositions
// stays whole.
void Cow::OnEnable() { _fullCanPositions = FullCanPositions; }

bool Cow::IsHay(const platform::Collider2D& other) const {
  return other.GetGameObject() && other.Owner().CompareTag("Hay");
}

void Cow::OnTriggerEnter2D(platform::Collider2D& other) {
  if (IsHay(other)) Animator->SetBool("IsHay", true);
}

void Cow::OnTriggerExit2D(platform::Collider2D& other) {
  if (IsHay(other)) Animator->SetBool("IsHay", false);
}

void Cow::OnStageChange(StageType stage) {
  _currentStage = stage;
  if (stage != StageType::Stage2) return;
  Collider2D->SetEnabled(false);
  IsMilk = true;
  ShowCanZone(true);
  HayDropzone->Owner().SetActive(false);
}

void Cow::ShowCanZone(bool show) {
  CanDropzone->Owner().SetActive(show);
  CanHint->SetActive(show);
}

// The two routines run side by side: HayRoutine clears the hay after half a second, while Watch
// keeps input blocked until the animation rests and then counts the step.
void Cow::Eat() {
  GameManager::BlockInput();
  Animator->SetTrigger("IsEat");
  GameManager& game = GameManager::Instance();
  game.PlayAndRepeatSound(SoundType::Farm, "CowEat", 0, EatRepeatDelay, EatRepeats);
  game.PlaySoundWithDelay(SoundType::Farm, "CowSound", 1, MooDelay);
  StartRoutine(HayRoutine());
  StartRoutine(Watch(WatchAction::UpdateProgress, "IsEat", 0));
}

Routine Cow::HayRoutine() {
  co_await Seconds(HayWait);
  Animator->SetBool("IsHay", false);
  HayDropzone->SetActiveDragItem(false);
}

void Cow::ShowEmptyCan() {
  Tap->SetActive(true);
  Can->SetActive(true);
  ShowCanZone(false);
}

void Cow::OnClick() {
  // The flag holds from the tap until the squeeze ends or, on the second tap, until the can's
  // slide is over, so a tap in between is ignored.
  if (_currentStage != StageType::Stage2 || _isFillCan || !Can->ActiveSelf()) return;
  FillCan();
}

void Cow::FillCan() {
  if (!Can->ActiveSelf()) return;
  _isFillCan = true;
  GameManager::BlockInput();
  Animator->SetTrigger("IsFillCan");
  GameManager::Instance().PlayFarmSound("FillCanSound", 0);
  Milk->SetActive(true);
  // Read before the increment: the first tap sees 0 and ends as SqueezeEnd, the second sees 1 and
  // ends as MilkingEnd, after which OnMilkingEnd puts the count back to 0 for the next can.
  const bool first = _milkingCount == 0;
  ++_milkingCount;
  if (first) {
    StartRoutine(Watch(WatchAction::SqueezeEnd, "IsFillCan", SqueezeWait));
  } else {
    StartRoutine(Watch(WatchAction::MilkingEnd, "IsFillCan", SqueezeWait));
  }
}

// Waits a frame at a time until the animation rests again (a state tagged "Idle"), then `delay`,
// then runs the action. A trigger the animator has not taken yet means it has not left its rest.
Routine Cow::Watch(WatchAction action, std::string trigger, float delay) {
  while (true) {
    const float step = Time::DeltaTime();
    co_await Seconds(step);
    if (!Animator->IsTriggerSet(trigger) && Animator->IsTag("Idle")) break;
  }
  if (delay > 0) co_await Seconds(delay);
  if (action == WatchAction::SqueezeEnd) {
    _isFillCan = false;
    GameManager::UnblockInput();
    Milk->SetActive(false);
  } else if (action == WatchAction::MilkingEnd) {
    // The flag and the input block stay on here; MoveCan releases both once the slide is over.
    OnMilkingEnd();
  } else {
    UpdateProgress();
  }
}

void Cow::OnMilkingEnd() {
  CanDropzone->Reset();
  _milkingCount = 0;
  Tap->SetActive(false);
  Milk->SetActive(false);
  Can->SetActive(false);
  ShowCanZone(true);

  Transform& at = FullCanTemplate->GetTransform();
  const Vector3 position = at.Position();
  // The can hangs under the scene manager's object, not the cow's, so it stays visible when
  // OnMoveDone switches the cow off.
  GameObject* parent = &SceneManager->Owner();
  GameObject* can =
      Owner().GetScene()->Instantiate(*FullCanTemplate, position, Quaternion::Identity(), parent);
  _fullCans.emplace_back(can);
  can->SetActive(true);
  SpawnEffect(*SpawnParticles, position, Quaternion::Identity(), parent, ParticlesLifetime);
  GameManager::Instance().PlayFarmSound("MagicShort", 1);
  StartRoutine(MoveCan(can));
}

Routine Cow::MoveCan(Handle<GameObject> can) {
  if (_fullCanPositions.empty()) {
    // More cans than places: the can stays where it was made, and input is not left blocked.
    LogError("Cow: no free place for full can {0} ({1} places in FullCanPositions)",
             static_cast<int>(_fullCans.size()), static_cast<int>(FullCanPositions.size()));
    _isFillCan = false;
    GameManager::UnblockInput();
    co_return;
  }
  Handle<platform::Transform> place = _fullCanPositions.front();
  _fullCanPositions.erase(_fullCanPositions.begin());
  // Both handles are looked up again each frame, as either object may be destroyed during a wait;
  // if so the slide ends early, yet the step is still counted and input released.
  while (GameObject* g = can.Get()) {
    platform::Transform* target = place.Get();
    if (!target) break;
    Transform& t = g->GetTransform();
    const Vector3 p = t.Position();
    const Vector3 destination = target->Position();
    // Arrival is within 0.1 units, with no snap to the exact spot. From 1 unit away at 60 frames a
    // second, each step is 5 / 60, about 0.083, so after 11 steps about 0.083 is left and the
    // slide stops.
    if (Vector3::Distance(p, destination) < CanArrival) break;
    t.SetPosition(Vector3::MoveTowards(p, destination, CanSpeed * Time::DeltaTime()));
    const float step = Time::DeltaTime();
    co_await Seconds(step);
  }
  _isFillCan = false;
  UpdateProgress();
}

void Cow::UpdateProgress() {
  GameManager::UnblockInput();
  SceneManager->UpdateProgress();
}

void Cow::Remove() {
  // No can goes under a cow that is leaving.
  ShowCanZone(false);
  Move->StartMove();
  Animator->SetTrigger("IsWalk");
  GameManager::Instance().PlayFarmSound("CowMove", 3);
}

void Cow::OnMoveDone() { Owner().SetActive(false); }

void Cow::ResetToDefault() {
  Reset::ResetToDefault();
  for (auto& can : _fullCans) {
    if (GameObject* g = can.Get()) platform::Destroy(g);
  }
  _fullCans.clear();
  CanDropzone->Reset();
  ShowCanZone(false);
  // Stage2 switched the collider and the hay zone off, so both are brought back for the next
  // feeding.
  Collider2D->SetEnabled(true);
  // The next level's hay must find the zone empty.
  HayDropzone->Reset();
  HayDropzone->Owner().SetActive(true);
  Can->SetActive(false);
  Tap->SetActive(false);
  Milk->SetActive(false);
  CanHint->SetActive(false);
  IsMilk = false;
  _isFillCan = false;
  _milkingCount = 0;
}

CawState Cow::State() const {
  // The order decides: the can is active while it fills, so Milking has to be tested before Tap.
  // Just after Eat the hay flag can still be set, so the state reads OpenMouth until the flag is
  // cleared, then Eating while the animation runs.
  if (_isFillCan) return CawState::Milking;
  if (Can->ActiveSelf()) return CawState::Tap;
  if (!Animator->IsTag("Idle") && !Animator->GetBool("IsHay")) return CawState::Eating;
  if (Animator->GetBool("IsHay")) return CawState::OpenMouth;
  return CawState::Idle;
}

}  // namespace farm
