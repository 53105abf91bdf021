/*
 * Turns a delay into an event: both ways in start the same routine, which reads WaitTime as it
 * goes to sleep, so a later change leaves running waits alone.
 */
#include "shell/Wait.h"

#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(Wait);

void Wait::Describe(Schema<Wait>& s) {
  s.Field("StartOnEnable", &Wait::StartOnEnable)
      .Field("OnExecute", &Wait::OnExecute)
      .Field("WaitTime", &Wait::WaitTime)
      .Method("WaitForSeconds", &Wait::WaitForSeconds);
}

void Wait::OnEnable() {
  if (StartOnEnable) WaitForSeconds();
}

void Wait::OnDisable() { StopAllRoutines(); }

void Wait::WaitForSeconds() { StartRoutine(WaitThenExecute()); }

Routine Wait::WaitThenExecute() {
  co_await Seconds(WaitTime);
  OnExecute.Invoke();
}

}  // namespace farm
