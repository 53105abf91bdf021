/*
 * Wanders round a centre in an endless routine: StartFly captures the centre, and Hover awaits one
 * MoveUtils leg and one rest in each round.
 */
#include "toolkit/Fly.h"

#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(Fly);

void Fly::Describe(Schema<Fly>& s) {
  s.Field("Radius", &Fly::Radius)
      .Field("Speed", &Fly::Speed)
      .Field("Delay", &Fly::Delay)
      .Method("StartFly", &Fly::StartFly)
      .Method("Stop", &Fly::Stop);
}

void Fly::StartFly() {
  _transform = &GetTransform();
  _centerPosition = GetTransform().Position();
  // Does not end a Hover already running, so call Stop before starting again.
  StartRoutine(Hover());
}

void Fly::Stop() { StopAllRoutines(); }

// One leg after another in the same routine.
Routine Fly::Hover() {
  while (true) {
    platform::Transform* t = _transform.Get();
    if (!t) co_return;
    Vector3 target;
    // Each axis is drawn on its own, so targets fill a square: Radius 1 about (3, 2) gives x from
    // 2 to 4 and y from 1 to 3.
    target.x = Random::Range(_centerPosition.x - Radius, _centerPosition.x + Radius);
    target.y = Random::Range(_centerPosition.y - Radius, _centerPosition.y + Radius);
    target.z = _centerPosition.z;
    Routine leg = MoveUtils.MoveToPosition(*t, target, 100, Speed, nullptr, false);
    co_await std::move(leg);
    const float delay = Delay;
    co_await Seconds(delay);
  }
}

}  // namespace farm
