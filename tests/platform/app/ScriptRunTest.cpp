/*
 * Runs the real game binary as a child process and judges it by its exit code, its output and the
 * files it leaves. Each test writes a scene, and often a script, to its scratch folder, builds the
 * arguments and passes them to ScriptRunTest::Run, which adds the common options and collects the
 * result. The exit codes tell the failures apart: 0 for a run that went well, 1 for a script that
 * failed while playing, 2 for flags, settings or files that could not be used. The parameterized
 * suites share the fixture and differ only in their tables. Without the two environment variables
 * the tests are skipped.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/FarmBinary.h"
#include "support/ScratchFolder.h"

namespace platform {
namespace {

using testing::FarmBinary;
using testing::Quote;
using testing::ReadAll;
using testing::ScratchFolder;

// One tick every 0.4 s; the first tick turns the child off.
const char* kTickerScene = R"({"objects": [
  {"name": "Demo",
   "components": [{"type": "DemoTicker", "Interval": 0.4, "DegreesPerSecond": 0,
                   "OnTick": [{"target": "Demo/Child", "method": "SetActive", "arg": false}]}],
   "children": [{"name": "Child", "transform": {"position": [1, 0, 0]}}]}]})";

// What one run left behind. The code is -1 when the process did not exit by itself.
struct RunResult {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the game binary headless on a scene and a script written to a temporary folder.
class ScriptRunTest : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running, so the tests can rely on both paths.
  // The variable is checked before it is copied, because a std::string must not be built from a
  // null pointer.
  void SetUp() override {
    binary_ = FarmBinary();
    const char* assets = std::getenv("FARM_ASSETS");
    if (binary_.empty() || !assets) GTEST_SKIP() << "FARM_BINARY and FARM_ASSETS are set by ctest";
    assets_ = assets;
  }

  // Runs the binary once and waits for it to end. The arguments go into a shell command as they
  // are, so callers must quote paths and values themselves. Runs in one test share the data
  // folder, and each overwrites the output files of the one before.
  RunResult Run(const std::string& args) {
    // In a sanitizer build the game's memory errors still end the run, but leaks inside the
    // system's video drivers (unloaded by the time the leak check runs) are not reported.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The assignment in front of the command holds for that command only. Options from the
    // caller's environment are kept, and the added one comes last so that it wins over an earlier
    // detect_leaks.
    std::string env =
        "ASAN_OPTIONS=" + Quote(std::string(asan ? asan : "") + ":detect_leaks=0") + " ";
    std::string cmd = env + Quote(binary_) + " --headless --assets " + Quote(assets_) +
                      " --data-dir " + Quote(dir / "data") + " " + args + " > " +
                      Quote(dir / "out.txt") + " 2> " + Quote(dir / "err.txt");
    // Does not fail if the folder exists, so a test may call Run several times.
    std::filesystem::create_directories(dir / "data");
    int status = std::system(cmd.c_str());
    RunResult r;
    // std::system returns a wait status, which has to be decoded to get the exit code. A game
    // killed by a signal shows up either as -1 or as the shell's 128 plus the signal number, for
    // example 139 for signal 11, and neither is a code the tests expect.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(dir / "out.txt");
    r.err = ReadAll(dir / "err.txt");
    return r;
  }
  // The ticker scene and `script`, run for at most `seconds` of game time.
  RunResult RunScript(const std::string& script, double seconds = 10) {
    std::string scene = dir.Write("scene.json", kTickerScene);
    std::string play = dir.Write("play.txt", script);
    std::ostringstream args;
    // The seconds are an upper limit: a script that reaches quit ends the run sooner, and one
    // still waiting when they run out makes it fail.
    args << "--scene " << Quote(scene) << " --script " << Quote(play) << " --seconds " << seconds;
    return Run(args.str());
  }

  // GoogleTest builds a new fixture for each test, so each gets its own folder object and no test
  // reads another's files.
  ScratchFolder dir;
  std::string binary_, assets_;
};

// One script with the result it must have. PlayTest uses the seconds as the run's limit; ReachTest
// ignores them and passes 5 itself.
struct PlayCase {
  const char* name;
  std::string script;
  double seconds;
  int code;
  std::string stderrPart;  // empty: nothing asked
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in ::testing::Test a
// second time, next to the one from ScriptRunTest.
class PlayTest : public ScriptRunTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayTest, ExitCodeAndMessage) {
  const PlayCase& c = GetParam();
  RunResult r = RunScript(c.script, c.seconds);
  // The game's error output is shown on a mismatch, as the exit code alone does not say what went
  // wrong.
  EXPECT_EQ(r.code, c.code) << r.err;
  if (!c.stderrPart.empty()) {
    EXPECT_NE(r.err.find(c.stderrPart), std::string::npos) << r.err;
  }
}

// The expected results follow from ticks at 0.4, 0.8 and 1.2 seconds. Three waits of 0.5 end at
// 1.5, after the third tick, but two end at 1.0, before it. After "wait 0.6" the first tick is
// already past, so an until for it runs into its timeout, whereas expect-log also finds earlier
// lines. A script that cannot be parsed gives 2 and not 1, even though its first line is good.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PlayTest,
    ::testing::Values(
        PlayCase{"UntilExpectAndQuit",
                 "until \"tick 1\" 2\nexpect Demo/Child inactive\nexpect Demo active\n"
                 "expect-log \"tick 1\"\nquit\n",
                 10, 0, ""},
        PlayCase{"ExpectFails", "expect Demo/Child inactive\nquit\n", 10, 1,
                 "play.txt:1: expected 'Demo/Child' inactive, but it is active"},
        PlayCase{"ExpectOfAMissingObject", "expect Demo/Nobody active\n", 10, 1,
                 "play.txt:1: expected 'Demo/Nobody' active, but there is no such object"},
        PlayCase{"ExpectLogFails", "expect-log \"tick 1\"\n", 10, 1,
                 "play.txt:1: expected a log line with \"tick 1\""},
        PlayCase{"UntilTimesOut", "wait 0.1\nuntil \"tick 99\" 1\n", 10, 1,
                 "play.txt:2: \"tick 99\" was not logged in time"},
        PlayCase{"UntilOnlyCountsLinesAfterThePreviousAction",
                 "wait 0.6\nuntil \"tick 1\" 1\nquit\n", 10, 1,
                 "play.txt:2: \"tick 1\" was not logged in time"},
        PlayCase{"UnfinishedWhenTheSecondsRunOut", "wait 5\nquit\n", 1, 1,
                 "the script had not finished"},
        PlayCase{"RepeatRunsTheBlockEachTime",
                 "repeat 3\n  wait 0.5\nend\nexpect-log \"tick 3\"\nquit\n", 10, 0, ""},
        PlayCase{"RepeatTwiceIsTooShortForThreeTicks",
                 "repeat 2\n  wait 0.5\nend\nexpect-log \"tick 3\"\nquit\n", 10, 1,
                 "play.txt:4: expected a log line with \"tick 3\""},
        PlayCase{"LoopUntil",
                 "loop-until \"tick 2\" 5\n  wait 0.1\nend\nexpect-log \"tick 2\"\nquit\n", 10, 0,
                 ""},
        PlayCase{"LoopUntilTimesOut", "loop-until \"tick 99\" 1\n  wait 0.1\nend\n", 10, 1,
                 "play.txt:1: \"tick 99\" was not logged in time"},
        PlayCase{"BadScriptLine", "wait 1\nwait soon\n", 10, 2, "play.txt:2: usage: wait SECONDS"}),
    [](const auto& info) { return std::string(info.param.name); });

// Things to touch on the default 1280x720 window (360 pixels a unit, the origin at its centre):
// a button with a label on top of it, an object under a lid, one off the window, a packet over
// its zone, and one under a strip along the bottom edge that takes touches, as the banner does.
const char* kReachScene = R"({"objects": [
  {"name": "Main Camera", "transform": {"position": [0, 0, -10]}, "components": [{"type": "Camera"}]},
  {"name": "Button", "transform": {"position": [-1, 0, 0]},
   "components": [{"type": "BoxCollider2D", "Size": [0.4, 0.4]}],
   "children": [{"name": "Label", "transform": {"position": [0, 0, -1]},
                 "components": [{"type": "BoxCollider2D", "Size": [0.2, 0.2]}]}]},
  {"name": "Covered", "transform": {"position": [1, 0, 0]},
   "components": [{"type": "BoxCollider2D", "Size": [0.4, 0.4]}]},
  {"name": "Lid", "transform": {"position": [1, 0, -1]},
   "components": [{"type": "BoxCollider2D", "Size": [0.6, 0.6]}]},
  {"name": "Far", "transform": {"position": [5, 0, 0]},
   "components": [{"type": "BoxCollider2D", "Size": [0.4, 0.4]}]},
  {"name": "Zone", "transform": {"position": [0, 0.5, 0]},
   "components": [{"type": "BoxCollider2D", "Size": [0.5, 0.5]}]},
  {"name": "Packet", "transform": {"position": [0, 0.5, -1]},
   "components": [{"type": "BoxCollider2D", "Size": [0.3, 0.3]}]},
  {"name": "Low", "transform": {"position": [0, -0.9, 0]},
   "components": [{"type": "BoxCollider2D", "Size": [0.4, 0.2]}]},
  {"name": "Strip", "components": [
    {"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 0], "Pivot": [0.5, 0], "Size": [0, 90]},
    {"type": "Image", "Color": [0, 0, 0, 1], "RaycastTarget": true}]}]})";

// Uses the play table's type with a scene of its own, to test where touches land and not when.
class ReachTest : public ScriptRunTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(ReachTest, OnlyWhatAChildCanTouchIsTouched) {
  const PlayCase& c = GetParam();
  std::string scene = dir.Write("reach.json", kReachScene);
  std::string play = dir.Write("play.txt", c.script);
  // All cases share one limit of 5 seconds; the scripts that succeed quit long before it.
  RunResult r = Run("--scene " + Quote(scene) + " --script " + Quote(play) + " --seconds 5");
  EXPECT_EQ(r.code, c.code) << r.err;
  if (!c.stderrPart.empty()) {
    EXPECT_NE(r.err.find(c.stderrPart), std::string::npos) << r.err;
  }
}

// Positions turn into pixels as 640 + 360x and 360 - 360y. Far at x = 5 lands on 640 + 1800 =
// 2440, and Low at y = -0.9 on 360 + 324 = 684, inside the strip. 1279 719 is the last pixel of
// the window. Label may cover Button because it is Button's child, but Lid is a separate object
// and blocks Covered. Packet itself lies over Zone, so what is being dragged must not count as
// covering the place it is dropped on.
INSTANTIATE_TEST_SUITE_P(
    Touches, ReachTest,
    ::testing::Values(
        PlayCase{"ThePartOnTopBelongsToTheTarget", "tap Button\nwait 0.1\nquit\n", 5, 0, ""},
        PlayCase{"APointInsideTheWindow", "tap 1279 719\nwait 0.1\nquit\n", 5, 0, ""},
        PlayCase{"APointOffTheWindow", "wait 0.1\ntap 1300 100\n", 5, 1,
                 "play.txt:2: the point 1300 100 is outside the 1280x720 window"},
        PlayCase{"AnObjectOffTheWindow", "tap Far\n", 5, 1,
                 "play.txt:1: 'Far' is at 2440 360, outside the 1280x720 window"},
        PlayCase{"ACoveredObject", "tap Covered\n", 5, 1,
                 "play.txt:1: 'Covered' at 1000 360 is covered by 'Lid'"},
        PlayCase{"AnObjectUnderTheStrip", "press Low\n", 5, 1,
                 "play.txt:1: 'Low' at 640 684 is covered by 'Strip'"},
        PlayCase{"DraggingWhatLiesOverItsZone", "drag Packet Zone\nwait 0.1\nquit\n", 5, 0, ""},
        PlayCase{"DraggingOntoACoveredObject", "drag Packet Covered\n", 5, 1,
                 "play.txt:1: 'Covered' at 1000 360 is covered by 'Lid'"},
        PlayCase{"MovingUnderTheStrip", "press Packet\nmove Low\n", 5, 1,
                 "play.txt:2: 'Low' at 640 684 is covered by 'Strip'"},
        PlayCase{"MovingOffTheWindow", "press Packet\nmove -5 300\n", 5, 1,
                 "play.txt:2: the point -5 300 is outside the 1280x720 window"}),
    [](const auto& info) { return std::string(info.param.name); });

// One faulty command line. The message is the start of what must follow "farm: ", so a case may
// leave out the end of a long one.
struct BadFlag {
  const char* name;
  std::string args;
  std::string message;
};
void PrintTo(const BadFlag& c, std::ostream* os) { *os << c.name; }

class BadFlagTest : public ScriptRunTest, public ::testing::WithParamInterface<BadFlag> {};

TEST_P(BadFlagTest, IsAUsageError) {
  // No scene is given, so it must be the flag that is reported and not the missing scene.
  RunResult r = Run(GetParam().args);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("farm: " + GetParam().message), std::string::npos) << r.err.substr(0, 300);
  EXPECT_NE(r.err.find("usage: farm"), std::string::npos) << r.err.substr(0, 300);
  // Without any line break find returns npos, which is far above 200, so a message that never ends
  // its line fails here too.
  EXPECT_LT(r.err.find('\n'), 200u) << "the message line is short";
}

// The values lie outside the allowed range, are no numbers, or are missing. 1e300 is a whole
// number but too large to count with. The flag of 100,000 characters is long enough to show that
// the message is cut, and still fits the 128 KiB Linux allows for one argument, which matters
// because std::system hands the shell the whole command as one.
INSTANTIATE_TEST_SUITE_P(
    Flags, BadFlagTest,
    ::testing::Values(
        BadFlag{"Unknown", "--bogus", "unknown option '--bogus'"},
        BadFlag{"NegativeSeconds", "--seconds -1", "--seconds needs a number"},
        BadFlag{"FractionOfFrames", "--frames 2.5", "--frames needs a whole number"},
        BadFlag{"HugeFrames", "--frames 1e300", "--frames needs a whole number"},
        BadFlag{"ZeroStep", "--step 0", "--step needs seconds from 0.0001 to 1"},
        BadFlag{"NanStep", "--step nan", "--step needs seconds from 0.0001 to 1"},
        BadFlag{"NanSeconds", "--seconds nan", "--seconds needs a number"},
        BadFlag{"HugeWindow", "--window 100000x100000",
                "--window needs WIDTHxHEIGHT, each from 16 to 16384"},
        BadFlag{"WindowWithJunk", "--window 800x600junk", "--window needs WIDTHxHEIGHT"},
        BadFlag{"LongUnknownFlag", "--" + std::string(100000, 'z'), "unknown option '--zzzzzzzz"},
        BadFlag{"NegativeSeed", "--seed -3", "--seed needs a whole number"},
        BadFlag{"HugeSeed", "--seed 1e300", "--seed needs a whole number"},
        BadFlag{"SetWithoutValue", "--set nokey", "--set needs KEY=VALUE"},
        BadFlag{"TinyWindow", "--window 10x10", "--window needs WIDTHxHEIGHT"},
        BadFlag{"SceneWithoutFile", "--scene", "--scene needs a file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A setting given a value of the wrong type or out of its range is a usage error naming the key
// and what it allows, however long the value.
TEST_F(ScriptRunTest, ABadSettingValueNamesTheKeyAndItsRange) {
  // The message need only occur somewhere in the error output, so most cases give just the part
  // that names the key and its range.
  struct Case {
    std::string set;
    std::string message;
  };
  const Case cases[] = {
      {"ads.fill=abc",
       "farm: --set ads.fill: ads.fill must be a finite number from 0 to 1, got "
       "the text \"abc\""},
      {"ads.fill=1e999", "ads.fill must be a finite number from 0 to 1, got a number too large"},
      {"audio.effectChannels=100000000",
       "audio.effectChannels must be an integer from 0 to 64, got 100000000"},
      {"audio.effectChannels=2.5", "audio.effectChannels must be an integer from 0 to 64"},
      {"engine.render.canvas=[0,0]",
       "engine.render.canvas must be a list of 2 integers from 16 to 16384, got [0,0]"},
      {"engine.render.canvas=[1920]", "engine.render.canvas must be a list of 2 integers"},
      {"ads.rewardThread=" + std::string(100000, 'x'), "ads.rewardThread must be true or false"},
  };
  std::string scene = dir.Write("scene.json", kTickerScene);
  for (const auto& c : cases) {
    // The value is quoted because the shell would otherwise act on characters such as brackets.
    RunResult r = Run("--scene " + Quote(scene) + " --seconds 0.1 --set " + Quote(c.set));
    EXPECT_EQ(r.code, 2) << c.set.substr(0, 80) << ": " << r.err.substr(0, 300);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 300);
  }
  // Good values for some of the same keys must let the run end normally, which shows that the
  // refusals come from the values and not from the use of --set.
  RunResult ok = Run("--scene " + Quote(scene) +
                     " --seconds 0.1 --set ads.fill=0.5 --set audio.effectChannels=8 "
                     "--set engine.render.canvas=[1280,720] --set links.applicationId=123");
  EXPECT_EQ(ok.code, 0) << ok.err;
}

// A path of 100,000 characters is cut in the message that names it.
TEST_F(ScriptRunTest, LongPathsAreCutInMessages) {
  // The underscore is there because long is a keyword.
  const std::string long_ = std::string(100000, 'q');
  std::string scene = dir.Write("scene.json", kTickerScene);
  // None of these paths can be used: a single name may have at most 255 bytes on the usual file
  // systems, and a program cannot make folders in /proc. Run has already put in its own --assets
  // and --data-dir, so those two options appear twice and the later one has to be noticed.
  for (std::string args : {"--data-dir /proc/" + long_, "--assets /tmp/" + long_,
                           "--script /tmp/" + long_, "--trace /proc/" + long_}) {
    RunResult r = Run("--scene " + Quote(scene) + " --frames 1 " + args);
    EXPECT_EQ(r.code, 2) << args.substr(0, 20) << ": " << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 1000u) << args.substr(0, 20) << ": " << r.err.substr(0, 300);
  }
}

// A screenshot into a folder that does not exist yet makes the folder; one over a folder is a
// usage error at start, not a failure after the run.
TEST_F(ScriptRunTest, AScreenshotMakesItsFolder) {
  std::string scene = dir.Write("scene.json", kTickerScene);
  // Two levels are missing, so making only the last folder would not be enough.
  std::string shot = dir / "new/deeper/shot.png";
  RunResult r = Run("--scene " + Quote(scene) + " --seconds 0.1 --screenshot " + Quote(shot));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(shot));

  // The shot action of a script has to make its folder just as the --screenshot option does.
  std::string play = dir.Write("play.txt", "shot " + (dir / "other/a.png") + "\nquit\n");
  r = Run("--scene " + Quote(scene) + " --seconds 1 --script " + Quote(play));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "other/a.png"));

  // The first run of this test made the folder "new", so this step depends on the order of the
  // runs.
  r = Run("--scene " + Quote(scene) + " --seconds 0.1 --screenshot " + Quote(dir / "new"));
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
}

TEST_F(ScriptRunTest, ABadSceneFileNamesFilePointerAndReason) {
  std::string scene = dir.Write("broken.json", R"({"objects": [{"name": "A",
    "components": [{"type": "Nope"}]}]})");
  RunResult r = Run("--scene " + Quote(scene) + " --seconds 1");
  EXPECT_EQ(r.code, 2);
  // The message gives the file, then a JSON pointer to the faulty value: the type of component 0
  // of object 0.
  EXPECT_NE(r.err.find(scene + ": /objects/0/components/0/type: unknown component type 'Nope'"),
            std::string::npos)
      << r.err;
}

TEST_F(ScriptRunTest, AMissingScriptIsALoadError) {
  std::string scene = dir.Write("scene.json", kTickerScene);
  // The file none.txt is never written. No time limit is given either, so the run has to end
  // because of the error.
  RunResult r = Run("--scene " + Quote(scene) + " --script " + Quote(dir / "none.txt"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("cannot read the script"), std::string::npos) << r.err;
}

TEST_F(ScriptRunTest, DumpSceneShowsTheTreeAtTheEnd) {
  std::string scene = dir.Write("scene.json", kTickerScene);
  // One second covers the ticks at 0.4 and 0.8. The first has switched Child off, and the dump,
  // taken at the end, must show it as inactive.
  RunResult r = Run("--scene " + Quote(scene) + " --seconds 1 --dump-scene");
  EXPECT_EQ(r.code, 0) << r.err;
  // DegreesPerSecond is 0 in this scene, so Demo has not turned. Children are indented by two
  // spaces below their parent.
  EXPECT_NE(r.out.find("Demo  world(0, 0, 0)  {DemoTicker}\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Child [inactive]  world(1, 0, 0)"), std::string::npos) << r.out;
}

TEST_F(ScriptRunTest, ListTypesShowsTheDemoTickerWithItsFields) {
  RunResult r = Run("--list-types");
  EXPECT_EQ(r.code, 0) << r.err;
  // The fields are compared as one block, so their order and the spacing count as well.
  EXPECT_NE(r.out.find("DemoTicker\n  field  Interval: float\n  field  DegreesPerSecond: float\n"
                       "  field  OnTick: event\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace platform
