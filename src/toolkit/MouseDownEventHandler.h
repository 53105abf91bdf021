#pragma once
#include "toolkit/IMouseEvent.h"

namespace farm {

// A tap reaction: Event, WaitForSeconds after the tap when that is above 0.
struct MouseDownEventHandler : public IMouseEvent {
  float WaitForSeconds = 0;
  platform::Event<> Event;

  bool IsWait() const override { return WaitForSeconds > 0; }
  void Invoke() override { Event.Invoke(); }
  // The routine works on a copy of the list, so it outlives edits of this entry.
  Routine WaitInvoke() override;

  static void Describe(Schema<MouseDownEventHandler>& s);
};

}  // namespace farm
