#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

// Faults inside components fail tests instead of being logged and skipped. Tests run without a
// display or a sound device, and find the built assets and the game binary. They draw with the
// software renderer on the dummy video driver: the same pixels on every machine, and no system
// GL driver threads for the leak checker to trip over at exit.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef FARM_TEST_ASSETS
  setenv("FARM_ASSETS", FARM_TEST_ASSETS, 0);
#endif
#ifdef FARM_TEST_BINARY
  setenv("FARM_BINARY", FARM_TEST_BINARY, 0);
#endif
  platform::Engine::SetFaultsFatal(true);
  platform::SetMinStderrLevel(platform::LogLevel::Warning);
  return RUN_ALL_TESTS();
}
