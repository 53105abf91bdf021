/*
 * Drives the tractor through MovePositions and decides at each arrival whether to open a hole,
 * turn or leave. Enabling it starts the first drive; Drive ends in OnMoveDone, and a hole's drop
 * event calls StartMove for the next leg. _moveIndex is both the number of stops reached and the
 * index of the next target. Input is held during a drive, and the bags can be dragged only between
 * drives.
 */
#include "minigames/sunflower/Tractor.h"

#include "minigames/sunflower/SeedBehaviour.h"
#include "minigames/sunflower/SunfloweSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "toolkit/DragBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(Tractor);

void Tractor::Describe(Schema<Tractor>& s) {
  using Self = Tractor;
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Self::SceneManager).Required();
  s.Field("MovePositions", &Self::MovePositions).MinLength(1);
  s.Field("SeedsList", &Self::SeedsList).Required().MinLength(1);
  s.Method("StartMove", &Self::StartMove);
  s.Method("OnMoveDone", &Self::OnMoveDone);
  s.Method("OnSeedDrop", &Self::OnSeedDrop);
  s.Method("ResetToDefault", &Self::ResetToDefault);
}

// With six stops, arrivals 1, 2, 3 and 5 open a hole, 4 turns and 6 leaves. Leaving is tested
// first, so a route of just four stops ends at the fourth instead of turning there.
Tractor::StopAction Tractor::ActionAt(int index, int stops) {
  if (index >= stops) return StopAction::Leave;
  if (index == TurnStop) return StopAction::Turn;
  return StopAction::OpenHole;
}

void Tractor::Awake() {
  Reset::Awake();
  _transform = &GetTransform();
}

void Tractor::OnEnable() {
  _transform = &GetTransform();
  StartMove();
  GameManager::Instance().PlayFarmSound("MachineArrived", 4);
}

// Disabling the tractor in mid-drive must give up the input hold, or the hold would outlast the
// drive.
void Tractor::OnDisable() { _drive.reset(); }

void Tractor::SetSeedsEnabled(bool enabled) {
  for (auto& seed : SeedsList) {
    if (DragBehaviour* drag = seed.Get()) drag->SetEnabled(enabled);
  }
}

void Tractor::ReturnSeeds() {
  for (auto& seed : SeedsList) {
    DragBehaviour* drag = seed.Get();
    if (!drag) continue;
    if (auto* reset = drag->Owner().GetComponent<farm::Reset>()) reset->ResetToDefault();
  }
}

void Tractor::StartMove() {
  GameManager& game = GameManager::Instance();
  // Before the first leg no engine idle sound has been started, and OnEnable plays the arrival
  // sound.
  if (_moveIndex != 0) {
    game.StopRepeatSound();
    game.PlayFarmSound("MachineMoveForward", 4);
  }
  SetSeedsEnabled(false);
  ReturnSeeds();
  // The bags are locked and put back even when there is no stop left to drive to.
  if (_moveIndex < 0 || _moveIndex >= static_cast<int>(MovePositions.size())) return;
  StopAllRoutines();
  if (!_drive) _drive.emplace();
  StartRoutine(Drive(MovePositions[_moveIndex]));
}

Routine Tractor::Drive(Vector3 target) {
  while (true) {
    GameManager::BlockInput();
    platform::Transform& t = GetTransform();
    const Vector3 before = t.Position();
    t.SetPosition(Vector3::MoveTowards(before, target, Speed * Time::DeltaTime()));
    // Distance is taken from the position before the step, so arrival is noticed one pass after
    // the tractor gets there. At Speed 1 a frame of 0.02 seconds moves it 0.02 units.
    if (Vector3::Distance(before, target) < Arrival) {
      t.SetPosition(target);
      // The hold must go before OnMoveDone, because a turning stop starts the next drive from
      // there, and that drive takes a new hold.
      _drive.reset();
      GameManager::UnblockInput();
      OnMoveDone();
      co_return;
    }
    const float step = Time::DeltaTime();
    co_await Seconds(step);
  }
}

void Tractor::OnMoveDone() {
  GameManager& game = GameManager::Instance();
  ++_moveIndex;
  LogInfo("Tractor at stop {0}", _moveIndex);
  const int stops = static_cast<int>(MovePositions.size());
  switch (ActionAt(_moveIndex, stops)) {
    case StopAction::Leave:
      // The index goes back to 0 here, so the next time the tractor is enabled it starts from the
      // first stop.
      ResetToDefault();
      Owner().SetActive(false);
      game.StopRepeatSound();
      return;
    case StopAction::Turn: {
      game.StopSound(SoundType::Farm, 4);
      game.PlayRepeatSound("IdleWorkingMachineSound");
      SetSeedsEnabled(true);
      Vector3 scale = GetTransform().LocalScale();
      // Mirrors the tractor for the way back; ResetToDefault restores the scale. No hole opens
      // here, so nothing else would start the next leg and StartMove is called directly.
      scale.x = -1;
      GetTransform().SetLocalScale(scale);
      StartMove();
      return;
    }
    case StopAction::OpenHole:
      game.StopSound(SoundType::Farm, 4);
      game.PlayRepeatSound("IdleWorkingMachineSound");
      SetSeedsEnabled(true);
      SceneManager->ActivateHoleDropzone();
      return;
  }
}

void Tractor::OnSeedDrop(GameObject* seed) {
  if (seed) seed->SetActive(false);
  StartMove();
}

void Tractor::ResetToDefault() {
  StopAllRoutines();
  _drive.reset();
  _moveIndex = 0;
  // Undoes the mirroring from the turning stop.
  GetTransform().SetLocalScale({1, 1, 1});
  for (auto& seed : SeedsList) {
    DragBehaviour* drag = seed.Get();
    if (!drag) continue;
    drag->Owner().SetActive(true);
    if (auto* reset = drag->Owner().GetComponent<farm::Reset>()) reset->ResetToDefault();
    // A new level needs every hole's full pouring time again.
    if (auto* seeds = drag->Owner().GetComponent<SeedBehaviour>()) seeds->ResetToDefault();
  }
  Reset::ResetToDefault();
}

}  // namespace farm
