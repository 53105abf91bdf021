/*
 * Adds up unscaled frame time and, once past the duration, runs the stored action a single time
 * and destroys its own scene object.
 */
#include "ads/RecreateTimer.h"

#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(RecreateTimer);
FARM_REGISTER_COMPONENT(RecreateTimerIS);

void RecreateTimer::Describe(Schema<RecreateTimer>& s) {
  s.Field("currentTime", &RecreateTimer::currentTime);
}
void RecreateTimerIS::Describe(Schema<RecreateTimerIS>& s) { s.Base<RecreateTimer>(); }

void RecreateTimer::Initialize(std::function<void()> onTimerEnd, std::string text) {
  LogInfo("Start Timer");
  timerEnd = std::move(onTimerEnd);
  timerEndText = std::move(text);
  currentTime = 0;
  fired_ = false;
}

void RecreateTimer::Update() {
  if (fired_) return;
  currentTime += Time::UnscaledDeltaTime();
  // Reaching exactly the duration is not enough; the timer ends on the next frame beyond it.
  if (currentTime <= Duration()) return;
  fired_ = true;
  LogInfo("Timer End " + timerEndText);
  // Moved to a local, so timerEnd is already empty while the action runs.
  std::function<void()> action = std::move(timerEnd);
  timerEnd = nullptr;
  if (action) action();
  platform::Destroy(GetGameObject());
}

}  // namespace farm
