/*
 * Gives a reaction with a stored vector its delayed form, a routine that waits and then passes the
 * vector on.
 */
#include "toolkit/Vector3EventHandler.h"

#include "platform/core/Schema.h"

namespace farm {

namespace {
// The value is copied when the routine is created, so an edit made during the wait is not seen.
Routine WaitThenInvoke(float seconds, Vector3Event event, Vector3 value) {
  co_await Seconds(seconds);
  event.Invoke(value);
}
}  // namespace

Routine Vector3EventHandler::WaitInvoke() { return WaitThenInvoke(WaitForSeconds, Event, Value); }

void Vector3EventHandler::Describe(Schema<Vector3EventHandler>& s) {
  s.Field("Value", &Vector3EventHandler::Value)
      .Field("WaitForSeconds", &Vector3EventHandler::WaitForSeconds)
      .Field("Event", &Vector3EventHandler::Event);
}

}  // namespace farm
