// The carrot level played by its script with every frame drawn: each frame drawn in part is drawn
// again whole and the two compared pixel for pixel.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/FarmBinary.h"
#include "support/ScratchFolder.h"

namespace platform {
namespace {

using testing::FarmBinary;
using testing::Quote;
using testing::ReadAll;
using testing::ScratchFolder;

TEST(DamageSceneTest, CarrotLevelFramesDrawnInPartMatchWholeRedraws) {
  const std::string binary = FarmBinary();
  const char* assets = std::getenv("FARM_ASSETS");
  if (binary.empty() || !assets) GTEST_SKIP() << "FARM_BINARY and FARM_ASSETS are set by ctest";
  ScratchFolder dir("damage");
  // The level's own play script, without its screenshots.
  std::istringstream script(
      ReadAll(FARM_SOURCE_DIR "/tests/minigames/carrots/carrots-alone.script"));
  std::string play, line;
  while (std::getline(script, line)) {
    if (line.rfind("shot ", 0) != 0) play += line + "\n";
  }
  ASSERT_FALSE(play.empty());
  const std::string cmd = Quote(binary) + " --headless --draw-frames --seed 1 --assets " +
                          Quote(assets) + " --data-dir " + Quote(dir / "data") + " --scene " +
                          Quote(std::string(assets) + "/scenes/carrots/standalone.json") +
                          " --script " + Quote(dir.Write("play.script", play)) +
                          " --set engine.render.checkDamage=true > " + Quote(dir / "out.txt") +
                          " 2>&1";
  const int status = std::system(cmd.c_str());
  const std::string out = ReadAll(dir / "out.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      out, m, std::regex(R"(Damage check: (\d+) frames drawn in part, (\d+) of them differ)")))
      << out;
  EXPECT_GT(std::stoi(m[1]), 100) << "most frames of the level change little";
  EXPECT_EQ(std::stoi(m[2]), 0) << out;
}

}  // namespace
}  // namespace platform
