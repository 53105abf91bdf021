#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace platform {

// Logs "tick {n}" every `Interval` seconds and turns its object; used by the demo scene.
class DemoTicker : public Component {
 public:
  float Interval = 1;
  float DegreesPerSecond = 45;
  Event<> OnTick;

  void Start() override;
  void Update() override;
  static void Describe(Schema<DemoTicker>& s);

 private:
  Routine Tick();
  int count_ = 0;
};

}  // namespace platform
