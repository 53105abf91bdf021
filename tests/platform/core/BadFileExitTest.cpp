// Files the game cannot use, given on its command line: the run ends with exit status 2 and a
// message naming the file, the place and the reason.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "CoreFixture.h"
#include "support/FarmBinary.h"

namespace platform {
namespace {

using testing::Quote;
using testing::ReadAll;
using testing::ScratchFolder;

// Writes all the openings and then all the closings, so the depth needs no recursion here.
// Nested(2) gives one object whose children list holds a second with an empty list.
std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

// One bad input with the arguments that pass it to the game. The arguments come from a function
// because the cases are registered before the test has created its temporary folder.
struct BadFile {
  const char* name;
  // The arguments, given the temporary folder holding scene.json (a good scene), folder/ and
  // whatever files the case writes.
  std::function<std::string(const ScratchFolder&)> args;
  std::string message;  // part of stderr; "<dir>" stands for the folder's path
};
// Google Test finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class BadFileExitTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileExitTest, EndsTheRunWithStatusTwoAndSaysWhatAndWhere) {
  const std::string farm = farm::testing::FarmBinary();
  const char* assets = std::getenv("FARM_ASSETS");
  if (farm.empty() || !assets) GTEST_SKIP() << "FARM_BINARY and FARM_ASSETS are set by ctest";
  ScratchFolder dir;
  dir.Write("scene.json", R"([{"name": "A"}])");
  dir.Write("folder/x.txt", "");
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The option is appended so that those already set stay in force. A leak report at exit could
  // otherwise change the exit status and add text to stderr, and both are checked below.
  std::string cmd = "ASAN_OPTIONS=" + Quote(std::string(asan ? asan : "") + ":detect_leaks=0") +
                    " " + Quote(farm) + " --headless --frames 2 --assets " + Quote(assets) +
                    " --data-dir " + Quote(dir / "data") + " " + GetParam().args(dir) + " > " +
                    Quote(dir / "out.txt") + " 2> " + Quote(dir / "err.txt");
  // The command goes through a shell, hence the quoting of each path. The result is a wait status,
  // so the exit code has to be extracted from it; a crash that the shell reports shows up as a
  // code above 128, not as 2.
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << cmd;
  std::string err = ReadAll(dir / "err.txt");
  EXPECT_EQ(WEXITSTATUS(status), 2) << err;
  std::string message = GetParam().message;
  // Only the first "<dir>" is replaced, so a message can name the folder once. The 5 is the length
  // of that marker.
  if (auto at = message.find("<dir>"); at != std::string::npos) {
    message.replace(at, 5, dir.Path());
  }
  EXPECT_NE(err.find(message), std::string::npos) << err.substr(0, 2000);
  // The nested case is about 290,000 bytes long, so a message that echoed its input would go far
  // past this limit.
  EXPECT_LT(err.size(), 4000u) << "the message does not repeat the input";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileExitTest,
    ::testing::Values(
        BadFile{"SceneIsAFolder",
                [](const ScratchFolder& d) { return "--scene " + Quote(d / "folder"); },
                "<dir>/folder: /: cannot read the file: it is a folder, not a file"},
        BadFile{"ScriptIsAFolder",
                [](const ScratchFolder& d) {
                  // The scene is a good one, so the script is the only thing left that can end the
                  // run.
                  return "--scene " + Quote(d / "scene.json") + " --script " + Quote(d / "folder");
                },
                "cannot read the script '<dir>/folder': it is a folder, not a file"},
        BadFile{"IncludeIsAFolder",
                [](const ScratchFolder& d) {
                  // Write returns the path of the new file, which goes straight into the
                  // arguments. The test makes no "scenes" folder itself, so this case relies on
                  // one that exists outside the temporary folder.
                  return "--scene " + Quote(d.Write("inc.json", R"([{"include": "scenes"}])"));
                },
                "<dir>/inc.json: /0/include: cannot read included file 'scenes': it is a "
                "folder, not a file"},
        BadFile{"NumberOutOfRange",
                [](const ScratchFolder& d) {
                  return "--scene " + Quote(d.Write("big.json", R"([{"name": "A",
                    "transform": {"position": [1e999, 0]}}])"));
                },
                "<dir>/big.json: /: invalid JSON at line 2, column"},
        BadFile{"TenThousandNestedChildren",
                [](const ScratchFolder& d) {
                  // Ten times the limit of 1000 levels: the reader has to stop with a message
                  // instead of recursing until the stack runs out.
                  return "--scene " + Quote(d.Write("deep.json", Nested(10000)));
                },
                ": nested deeper than 1000 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
