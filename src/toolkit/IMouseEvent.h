#pragma once
#include "shell/Common.h"

namespace farm {

// One reaction to a tap: run now, or hand back a routine that waits and then runs it.
class IMouseEvent {
 public:
  virtual ~IMouseEvent() = default;
  virtual bool IsWait() const = 0;
  virtual void Invoke() = 0;
  virtual Routine WaitInvoke() = 0;
};

}  // namespace farm
