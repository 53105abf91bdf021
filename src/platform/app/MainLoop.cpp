/*
 * Blocks while frames run, leaving pacing to `frame`.
 */
#include "platform/app/MainLoop.h"

#include <SDL.h>

namespace platform {

int RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

// Keeps idle frames from spinning the CPU.
void IdleWait() { SDL_Delay(10); }

}  // namespace platform
