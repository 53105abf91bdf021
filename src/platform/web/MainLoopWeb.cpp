#include <emscripten.h>

#include <utility>

#include "platform/app/MainLoop.h"

namespace platform {
namespace {

struct BrowserLoop {
  std::function<bool()> frame;
  std::function<int()> finish;
};

BrowserLoop& TheLoop() {
  static BrowserLoop loop;
  return loop;
}

// One display frame. After the last the page hears the exit code (Module.onFarmExit).
void Tick() {
  BrowserLoop& loop = TheLoop();
  if (loop.frame && loop.frame()) return;
  emscripten_cancel_main_loop();
  BrowserLoop ended = std::move(loop);
  loop = {};
  int code = ended.finish ? ended.finish() : 0;
  EM_ASM(
      {
        if (Module["onFarmExit"]) Module["onFarmExit"]($0);
      },
      code);
}

}  // namespace

int RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
  TheLoop() = {std::move(frame), std::move(finish)};
  // Called back on each animation frame; main returns at once and the page keeps running.
  emscripten_set_main_loop(Tick, 0, 0);
  return 0;
}

void IdleWait() {}

}  // namespace platform
