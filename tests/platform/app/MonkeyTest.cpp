/*
 * Tests the monkey, which drives the pointer from a seed, at three levels: its command line
 * options, the memory it writes and reads as JSON, and whole runs of the game binary. The run
 * tests start the binary through the shell, keep its files in a scratch folder and judge it by its
 * exit code and the presses in its trace. One of them plays a first run's record back as a script,
 * and both traces must hold the same presses in the same order. Without the binary and the assets
 * the run tests are skipped.
 */
#include "platform/app/Monkey.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "support/FarmBinary.h"
#include "support/ScratchFolder.h"

namespace platform {
namespace {

using testing::FarmBinary;
using testing::Quote;
using testing::ReadAll;
using testing::ScratchFolder;

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  const char* error;  // part of the usage error; none for a valid line
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class MonkeyOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(MonkeyOptionTest, ParsesTheSeedOrNamesTheError) {
  const OptionCase& c = GetParam();
  std::vector<std::string> words{"farm"};
  words.insert(words.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  // The parser takes writable char pointers, so these point into words, which must not change from
  // here on.
  for (auto& w : words) argv.push_back(w.data());
  AppOptions options;
  bool help = false;
  const std::string error =
      ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, help);
  if (c.error) {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  } else {
    EXPECT_EQ(error, "");
    // An optional, so that seed 0 is told apart from no monkey at all.
    ASSERT_TRUE(options.monkey.has_value());
  }
}

// The pointer has one driver, so a script and the monkey exclude each other, and the options that
// go with the monkey are refused on their own.
INSTANTIATE_TEST_SUITE_P(
    Lines, MonkeyOptionTest,
    ::testing::Values(
        OptionCase{"Seed", {"--monkey", "12"}, nullptr},
        OptionCase{"SeedAndRecord", {"--monkey", "0", "--monkey-record", "r.script"}, nullptr},
        OptionCase{"NotANumber", {"--monkey", "x"}, "--monkey needs a whole number"},
        OptionCase{"Fraction", {"--monkey", "1.5"}, "--monkey needs a whole number"},
        OptionCase{"Negative", {"--monkey", "-3"}, "--monkey needs a whole number"},
        OptionCase{"Missing", {"--monkey"}, "--monkey needs a whole number"},
        OptionCase{"WithAScript", {"--monkey", "1", "--script", "s"}, "cannot drive the pointer"},
        OptionCase{"RecordAlone", {"--monkey-record", "r.script"}, "need --monkey"},
        OptionCase{"MemoryAlone", {"--monkey-memory", "m.json"}, "need --monkey"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MemoryCase {
  const char* name;
  const char* json;
  const char* error;  // part of the reason; none when it is read
};
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class MonkeyMemoryTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MonkeyMemoryTest, ReadsWhatItWroteAndNamesWhatIsWrong) {
  const MemoryCase& c = GetParam();
  Monkey monkey(1);
  std::string why;
  const bool read = monkey.Remember(c.json, why);
  if (c.error) {
    EXPECT_FALSE(read);
    EXPECT_NE(why.find(c.error), std::string::npos) << why;
    return;
  }
  ASSERT_TRUE(read) << why;
  // What it writes back reads again as the same.
  Monkey again(2);
  // Compared with the first monkey's own output, not with the case's text, whose layout may
  // differ. The seeds differ as well, so equal memories come from what was read.
  ASSERT_TRUE(again.Remember(monkey.Memory(), why)) << why;
  EXPECT_EQ(again.Memory(), monkey.Memory());
}

INSTANTIATE_TEST_SUITE_P(
    Files, MonkeyMemoryTest,
    ::testing::Values(
        MemoryCase{"Empty", "{}", nullptr},
        MemoryCase{"Whole",
                   R"({"leaving": {"Title/Play": 3}, "quit": ["Title/Exit"],
                       "drops": {"Carrots/Basket": 2}})",
                   nullptr},
        MemoryCase{"NotJson", "{\"leaving\":", ""},
        MemoryCase{"NotAnObject", "[1, 2]", "not a JSON object"},
        MemoryCase{"CountNotANumber", R"({"leaving": {"Title/Play": "often"}})",
                   "\"leaving\" must map object paths to counts"},
        MemoryCase{"DropsNotAMap", R"({"drops": [1]})", "\"drops\" must map object paths"},
        MemoryCase{"QuitNotAList", R"({"quit": "Title/Exit"})", "\"quit\" must be a list"},
        MemoryCase{"QuitNotPaths", R"({"quit": [4]})", "\"quit\" must be a list"}),
    [](const auto& info) { return std::string(info.param.name); });

// The "press" lines of a trace, without their times.
std::vector<std::string> Presses(const std::string& trace) {
  // The text kept from a press line runs from "hit" up to the comma before "t", so it needs the
  // hit to be written before the time. A line {"kind":"press","hit":"Big","t":1.5} becomes
  // "hit":"Big". A press line without "hit" would make substr throw.
  std::vector<std::string> presses;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("\"kind\":\"press\"") == std::string::npos) continue;
    presses.push_back(line.substr(line.find("\"hit\"")));
    presses.back() = presses.back().substr(0, presses.back().find(",\"t\""));
  }
  return presses;
}

// A big and a small button (the small one draggable) and a drop zone that takes no press.
const char* kButtons = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera", "OrthographicSize": 5}]},
  {"name": "Big", "transform": {"position": [-3, 0, 0]},
   "components": [{"type": "BoxCollider2D", "Size": [2, 2]},
                  {"type": "SandboxProbe", "Label": "Big"}]},
  {"name": "Small", "transform": {"position": [3, 2, 0]},
   "components": [{"type": "BoxCollider2D", "Size": [0.4, 0.4]},
                  {"type": "SandboxProbe", "Label": "Small", "Draggable": true}]},
  {"name": "Zone", "transform": {"position": [0, -3, 0]},
   "components": [{"type": "BoxCollider2D", "Size": [3, 1]}]}]})";

// The game binary with the monkey: it plays, its record replays the same presses, and it keeps
// playing over a scene where nothing takes a press.
class MonkeyRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = FarmBinary();
    const char* assets = std::getenv("FARM_ASSETS");
    // GTEST_SKIP returns from SetUp and the test body does not run, so Run can count on both
    // paths.
    if (binary_.empty() || !assets) GTEST_SKIP() << "FARM_BINARY and FARM_ASSETS are set by ctest";
    assets_ = assets;
  }

  // Runs the binary headless and returns its exit code, or -1 when it did not exit normally. The
  // name labels the run's trace, output and data folder, so a second run in the same test starts
  // with its own data. The game's seed is 4 in each run.
  int Run(const std::string& args, const std::string& name) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Keeps the caller's sanitizer options and adds one that turns leak checks off, as a leak
    // report would change the exit code.
    const std::string env =
        "ASAN_OPTIONS=" + Quote(std::string(asan ? asan : "") + ":detect_leaks=0") + " ";
    std::filesystem::create_directories(dir / (name + "-data"));
    const std::string cmd = env + Quote(binary_) + " --headless --assets " + Quote(assets_) +
                            " --data-dir " + Quote(dir / (name + "-data")) + " --seed 4 " + args +
                            " --trace " + Quote(dir / (name + ".jsonl")) + " > " +
                            Quote(dir / (name + ".out")) + " 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string binary_, assets_;
  ScratchFolder dir;
};

TEST_F(MonkeyRunTest, ItsRecordReplaysTheSamePresses) {
  const std::string scene = dir.Write("scene.json", kButtons);
  // Written by the first run and read as the script of the second.
  const std::string record = dir / "record.script";
  ASSERT_EQ(
      Run("--scene " + Quote(scene) + " --seconds 30 --monkey 9 --monkey-record " + Quote(record),
          "monkey"),
      0)
      << ReadAll(dir / "monkey.out");
  const std::vector<std::string> played = Presses(ReadAll(dir / "monkey.jsonl"));
  // Guards the checks below against a trace with next to no presses.
  ASSERT_GT(played.size(), 5u);
  // Aimed mostly at what takes presses, the small button too.
  size_t onButtons = 0;
  bool small = false;
  for (const std::string& p : played) {
    // Adds 1 for a press whose hit is not empty.
    onButtons += p.find("\"hit\":\"\"") == std::string::npos;
    small = small || p.find("\"hit\":\"Small\"") != std::string::npos;
  }
  // More than half, in whole numbers: of 11 presses at least 6 must land on something.
  EXPECT_GT(onButtons * 2, played.size());
  EXPECT_TRUE(small);
  // Replayed for as long (the record may end partway through a gesture), it makes the same
  // presses.
  ASSERT_LE(Run("--scene " + Quote(scene) + " --seconds 30 --script " + Quote(record), "replay"), 1)
      << ReadAll(dir / "replay.out");
  const std::vector<std::string> replayed = Presses(ReadAll(dir / "replay.jsonl"));
  EXPECT_EQ(replayed, played);
}

TEST_F(MonkeyRunTest, WaitsOutAScreenWhereNothingTakesAPress) {
  const std::string scene = dir.Write("empty.json", R"({"objects": [
    {"name": "Camera", "components": [{"type": "Camera", "OrthographicSize": 5}]}]})");
  EXPECT_EQ(Run("--scene " + Quote(scene) + " --seconds 20 --monkey 3", "empty"), 0)
      << ReadAll(dir / "empty.out");
  // The scene has a camera and nothing else, so a press can only miss. A trace with no press at
  // all passes too.
  for (const std::string& p : Presses(ReadAll(dir / "empty.jsonl"))) {
    EXPECT_NE(p.find("\"hit\":\"\""), std::string::npos) << p;
  }
}

}  // namespace
}  // namespace platform
