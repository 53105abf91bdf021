#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Log.h"
#include "support/GlobalState.h"

namespace {

// Every test starts from the same global state and leaves none behind for the next.
class GlobalStateReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { platform::testing::ResetGlobalState(); }
  void OnTestEnd(const ::testing::TestInfo&) override { platform::testing::ResetGlobalState(); }
};

}  // namespace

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
  platform::SetMinStderrLevel(platform::LogLevel::Warning);
  ::testing::UnitTest::GetInstance()->listeners().Append(new GlobalStateReset);
  return RUN_ALL_TESTS();
}
