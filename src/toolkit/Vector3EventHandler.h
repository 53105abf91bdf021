#pragma once
#include "toolkit/IMouseEvent.h"

namespace farm {

// A tap reaction that passes Value to Event, WaitForSeconds after the tap when that is above 0.
struct Vector3EventHandler : public IMouseEvent {
  Vector3 Value{};
  float WaitForSeconds = 0;
  platform::Vector3Event Event;

  bool IsWait() const override { return WaitForSeconds > 0; }
  void Invoke() override { Event.Invoke(Value); }
  Routine WaitInvoke() override;

  static void Describe(Schema<Vector3EventHandler>& s);
};

}  // namespace farm
