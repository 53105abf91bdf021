/*
 * Changes an object's size over time with coroutines: Grow and Shrink add or subtract one step per
 * frame, and Pulse awaits them in turn. ScaleUp, ScaleDown and StartScale stop this component's
 * routines first, so that two of them do not pull the same scale in different directions.
 */
#include "toolkit/Scale.h"

#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(Scale);

void Scale::Describe(Schema<Scale>& s) {
  s.Field("MaxSize", &Scale::MaxSize)
      .Field("MinSize", &Scale::MinSize)
      .Field("GrowFactor", &Scale::GrowFactor)
      .Field("IsLoop", &Scale::IsLoop)
      .Field("StartAutomatic", &Scale::StartAutomatic)
      .Method("ScaleUp", &Scale::ScaleUp)
      .Method("ScaleDown", &Scale::ScaleDown)
      .Method("StartScale", &Scale::StartScale)
      .Method("Stop", &Scale::Stop)
      .Method("SetScale", &Scale::SetScale)
      .Method("SetScaleByTime", &Scale::SetScaleByTime);
}

void Scale::OnEnable() {
  _transform = &GetTransform();
  if (StartAutomatic) StartRoutine(Pulse());
}

// Falls back to the component's own transform until OnEnable has filled the handle.
platform::Transform& Scale::Scaled() {
  if (platform::Transform* t = _transform.Get()) return *t;
  return GetTransform();
}

void Scale::ScaleUp() {
  StopAllRoutines();
  if (Owner().ActiveSelf()) StartRoutine(Grow());
}

void Scale::ScaleDown() {
  StopAllRoutines();
  if (Owner().ActiveSelf()) StartRoutine(Shrink());
}

void Scale::StartScale() {
  StopAllRoutines();
  if (Owner().ActiveSelf()) StartRoutine(Pulse());
}

void Scale::Stop() { StopAllRoutines(); }

void Scale::SetScale(Vector3 scale) { Scaled().SetLocalScale(scale); }

void Scale::SetScaleByTime(Vector3 /*scale*/) { StartRoutine(Pulse()); }

// Both pass their limit by at most one step.
Routine Scale::Grow() {
  // The limit itself still passes the test: with MaxSize 1.5, GrowFactor 1 and frames of 0.25 s, x
  // goes from 1 to 1.25, 1.5 and 1.75, then stops.
  while (MaxSize >= Scaled().LocalScale().x) {
    const float step = GrowFactor * Time::DeltaTime();
    Scaled().SetLocalScale(Scaled().LocalScale() + Vector3(step, step, step));
    co_await NextFrame;
  }
}

Routine Scale::Shrink() {
  while (MinSize <= Scaled().LocalScale().x) {
    const float step = GrowFactor * Time::DeltaTime();
    Scaled().SetLocalScale(Scaled().LocalScale() - Vector3(step, step, step));
    co_await NextFrame;
  }
}

Routine Scale::Pulse() {
  // IsLoop is read only between full cycles, so clearing it lets the current grow and shrink
  // finish; if it is clear at the start, nothing happens.
  while (IsLoop) {
    Routine grow = Grow();
    co_await std::move(grow);
    float pause = Time::DeltaTime();
    co_await Seconds(pause);
    Routine shrink = Shrink();
    co_await std::move(shrink);
    pause = Time::DeltaTime();
    co_await Seconds(pause);
  }
}

}  // namespace farm
