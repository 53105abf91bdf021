/*
 * Switches offline mode on and off and checks that Network reports itself reachable, then
 * unreachable, then reachable again.
 */
#include "platform/app/Network.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(NetworkTest, OfflineFlagFlipsReachabilityAtRunTime) {
  EXPECT_TRUE(Network::IsReachable());
  Network::SetOffline(true);
  EXPECT_FALSE(Network::IsReachable());
  Network::SetOffline(false);
  EXPECT_TRUE(Network::IsReachable());
}

}  // namespace
}  // namespace platform
