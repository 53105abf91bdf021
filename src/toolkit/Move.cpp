/*
 * Resolves a destination, waits out the delay, then hands the travel to MoveUtils as a second
 * routine on the same component. Both StartMove overloads meet in DelayedMove; the two position
 * setters only choose what the parameterless overload will read, so they have to be called before
 * it. Since the waiting and the travelling routine both belong to this component, stopping its
 * routines ends either one.
 */
#include "toolkit/Move.h"

#include <stdexcept>

#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"

namespace farm {

FARM_REGISTER_COMPONENT(Move);

void Move::Describe(Schema<Move>& s) {
  s.Field("Speed", &Move::Speed)
      .Field("Delay", &Move::Delay)
      .Field("OnMoveDone", &Move::OnMoveDone)
      .Field("IsUseSceenDifference", &Move::IsUseSceenDifference)
      .Field("IsMoveOnEnable", &Move::IsMoveOnEnable)
      .Field("IsMoveByTransform", &Move::IsMoveByTransform)
      .Field("IsBlockInput", &Move::IsBlockInput)
      .Field("DestroyOnProgress", &Move::DestroyOnProgress)
      .Field("MovePosition", &Move::MovePosition)
      .Field("MoveTransformPositiom", &Move::MoveTransformPositiom)
      .Field("Precision", &Move::Precision)
      .Method("StartMove", static_cast<void (Move::*)()>(&Move::StartMove))
      .Method("StartMoveTo", static_cast<void (Move::*)(Vector3)>(&Move::StartMove))
      .Method("SetPosition", &Move::SetPosition)
      .Method("SetTransformPosition", &Move::SetTransformPosition)
      .Method("UpdateProgress", &Move::UpdateProgress)
      .Method("StopMove", &Move::StopMove);
}

void Move::Awake() { Transform = &GetTransform(); }

void Move::OnEnable() {
  if (IsMoveOnEnable) StartMove();
}

// Falls back to the component's own transform while the handle is empty, as it is until Awake has
// run.
platform::Transform& Move::Moved() {
  if (platform::Transform* t = Transform.Get()) return *t;
  return GetTransform();
}

void Move::StartMove() {
  Vector3 destination = MovePosition;
  if (IsMoveByTransform) {
    platform::Transform* marker = MoveTransformPositiom.Get();
    // A design error: reported at the engine boundary like any other fault.
    if (!marker) throw std::runtime_error("MoveTransformPositiom is not set");
    // Read once, here: a marker that moves later, even during the delay, does not change the
    // destination.
    destination = marker->Position();
  }
  StartRoutine(DelayedMove(destination));
}

void Move::StartMove(Vector3 position) {
  StopAllRoutines();
  // Checked after the stop, so a call on an inactive object still cancels whatever was running.
  if (!Owner().ActiveInHierarchy()) {
    LogInfo("Cannot move, object not active");
    return;
  }
  StartRoutine(DelayedMove(position));
}

void Move::SetPosition(Vector3 position) {
  MovePosition = position;
  IsMoveByTransform = false;
}

void Move::SetTransformPosition(platform::Transform* marker) {
  MoveTransformPositiom = marker;
  IsMoveByTransform = true;
}

void Move::UpdateProgress() {
  ++_progress;
  // The counter is never reset: with DestroyOnProgress 3, the third call starts a move and so does
  // each later one.
  if (_progress >= DestroyOnProgress) StartMove();
}

void Move::StopMove() {
  // A stopped travel never reaches its own release, so the block is lifted here.
  GameManager::UnblockInput();
  StopAllRoutines();
}

Routine Move::DelayedMove(Vector3 destination) {
  const float delay = Delay;
  co_await Seconds(delay);
  // Only x is scaled, and only after the delay: a factor of 1.5 turns x 10 into 15.
  if (IsUseSceenDifference) destination.x *= GeneralSettings::ScreenDifference;
  // The callback holds a handle instead of a bare pointer, so an arrival after the component is
  // gone fires nothing.
  Handle<Move> self(this);
  std::function<void()> done = [self] {
    if (Move* m = self.Get()) m->OnMoveDone.Invoke();
  };
  StartRoutine(MoveUtils.MoveToPosition(Moved(), destination, Precision, Speed, std::move(done),
                                        IsBlockInput));
}

}  // namespace farm
