/*
 * Builds the delayed form of a tap reaction, a routine that waits and then fires the event.
 */
#include "toolkit/MouseDownEventHandler.h"

#include "platform/core/Schema.h"

namespace farm {

namespace {
// By-value parameters live in the coroutine frame; a reference could dangle by the time the wait
// ends.
Routine WaitThenInvoke(float seconds, Event<> event) {
  co_await Seconds(seconds);
  event.Invoke();
}
}  // namespace

Routine MouseDownEventHandler::WaitInvoke() { return WaitThenInvoke(WaitForSeconds, Event); }

void MouseDownEventHandler::Describe(Schema<MouseDownEventHandler>& s) {
  s.Field("WaitForSeconds", &MouseDownEventHandler::WaitForSeconds)
      .Field("Event", &MouseDownEventHandler::Event);
}

}  // namespace farm
