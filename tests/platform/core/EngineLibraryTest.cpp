// The engine's optional libraries: found beside the engine, clear errors when they are not, and
// a run of the game that neither plays a clip nor sends a request never loads them.
#include "platform/core/EngineLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/FarmBinary.h"
#include "support/ScratchFolder.h"

namespace platform {
namespace {

TEST(EngineLibraryTest, MissingLibrariesAndSymbolsAreNamedInTheError) {
  struct Case {
    const char* file;
    const char* symbol;
    const char* message;
  };
  const Case cases[] = {
      {"libfarm_no_such_part.so", "anything", "cannot load libfarm_no_such_part.so"},
      {"libfarm_video.so", "no_such_entry", "cannot find no_such_entry in libfarm_video.so"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(EngineLibrarySymbol(c.file, c.symbol, error), nullptr) << c.file;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  EXPECT_NE(EngineLibrarySymbol("libfarm_video.so", "farm_video_new_decoder", error), nullptr)
      << error;
  EXPECT_TRUE(EngineLibraryLoaded("libfarm_video.so"));
}

TEST(EngineLibraryTest, TheGameStartsWithoutVideoOrHttpLibraries) {
  const std::string farm = farm::testing::FarmBinary();
  const char* assets = std::getenv("FARM_ASSETS");
  if (farm.empty() || !assets) GTEST_SKIP() << "FARM_BINARY and FARM_ASSETS are set by ctest";
  testing::ScratchFolder dir;
  // The loader names every library it opens.
  std::string cmd = "LD_DEBUG=files LD_DEBUG_OUTPUT='" + (dir / "ld") + "' '" + farm +
                    "' --headless --draw-frames --frames 3 --assets '" + assets + "' --data-dir '" +
                    (dir / "data") + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string opened;
  for (const std::string& name : dir.List()) {
    if (name.rfind("ld.", 0) != 0) continue;
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    opened += s.str();
  }
  ASSERT_NE(opened.find("libSDL2"), std::string::npos) << "no loader output";
  for (const char* library : {"libfarm_video", "libfarm_http", "libavcodec", "libcurl"}) {
    EXPECT_EQ(opened.find(library), std::string::npos) << library << " was loaded";
  }
}

}  // namespace
}  // namespace platform
