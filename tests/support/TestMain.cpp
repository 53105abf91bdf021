#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

// Faults inside components fail tests instead of being logged and skipped.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  platform::Engine::SetFaultsFatal(true);
  platform::SetMinStderrLevel(platform::LogLevel::Warning);
  return RUN_ALL_TESTS();
}
