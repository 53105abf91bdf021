/*
 * Turns its object each frame, while a routine begun in Start counts, logs and raises an event at
 * intervals.
 */
#include "platform/core/DemoTicker.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

FARM_REGISTER_COMPONENT(DemoTicker);

void DemoTicker::Describe(Schema<DemoTicker>& s) {
  s.Field("Interval", &DemoTicker::Interval)
      .Field("DegreesPerSecond", &DemoTicker::DegreesPerSecond)
      .Field("OnTick", &DemoTicker::OnTick);
}

void DemoTicker::Start() { StartRoutine(Tick()); }

// Scaled by frame time: 45 degrees per second over a 0.02 second frame turns 0.9 degrees.
void DemoTicker::Update() { GetTransform().Rotate({0, 0, DegreesPerSecond * Time::DeltaTime()}); }

Routine DemoTicker::Tick() {
  while (true) {
    // Waiting comes first, so tick 1 arrives one interval after Start.
    co_await Seconds(Interval);
    ++count_;
    LogInfo("tick {0}", count_);
    OnTick.Invoke();
  }
}

}  // namespace platform
