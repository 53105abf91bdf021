#pragma once
#include <functional>

namespace platform {

// The frame loop in this platform's form. The desktop calls `frame` until it returns false and
// returns what `finish` returns. The browser returns 0 at once, calls `frame` once a display
// frame, then `finish` once after the last.
int RunMainLoop(std::function<bool()> frame, std::function<int()> finish);

// A short wait for a frame that does nothing (the game is paused); nothing in the browser,
// which calls the next frame itself.
void IdleWait();

}  // namespace platform
