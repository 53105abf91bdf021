/*
 * Feeds small hand-written JSON traces to a RunCheck and compares the keys of its findings, or its
 * measured figures, with the expected ones. Each test builds a fresh checker, passes the lines in
 * time order and then closes the trace. The ending tests and the data folder tests make one more
 * call after that, to Ended or Prefs, before they read the findings. Traces and endings come from
 * two tables of cases; the other tests cover the figures, the stored balance and a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "RunCheck.h"

namespace monkey {
namespace {

namespace fs = std::filesystem;

// A trace of a run: one JSON object a line, as the game writes it.
struct TraceCase {
  // Becomes the last part of the gtest name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> keys;  // the findings, in order; none when empty
};
// gtest finds this by argument-dependent lookup and prints the name for a parameter instead of its
// raw bytes.
void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

// Closes the trace after the last line, so call it once per checker, and before Ended or Prefs
// where a test uses them.
void Feed(RunCheck& check, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) check.Line(l);
  check.EndOfTrace();
}

// Keeps order and duplicates, so a finding reported twice or in another order fails a comparison
// with the expected list.
std::vector<std::string> Keys(const RunCheck& check) {
  std::vector<std::string> keys;
  for (const Finding& f : check.Findings()) keys.push_back(f.key);
  return keys;
}

// Names the three roots of the game's screens. The press case expects a finding for a path under
// MainScene while the title is up, but none for Fade or TestAds, which are not in this list.
const std::string kScreens = R"({"kind":"screens","roots":["Title","MainScene","Carrots"],"t":0})";
const std::string kTitle = R"({"kind":"screen","name":"title","root":"Title","t":0.1})";
const std::string kHub = R"({"kind":"screen","name":"hub","root":"MainScene","t":4})";

class TraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceTest, FindsWhatWentWrong) {
  // The limit for one block is 10 s: the case blocked from 1 to 11.5 (10.5 s) expects a finding,
  // the one from 1 to 9 (8 s) does not.
  RunCheck check(10);
  Feed(check, GetParam().lines);
  EXPECT_EQ(Keys(check), GetParam().keys);
}

// Sequences in a row are judged one by one: 1 to 6, 6 to 7.25 and 7.25 to 16.2 last 5, 1.25 and
// 8.95 s, so none passes 10 although the input is held for 15.2 s. A fault key has each run of
// digits replaced by one #, so Hole3 and 12 become Hole# and #, and the same fault on another hole
// gets the same key. A purchase of 20 explains a balance going from 30 to 10; a later rise to 17
// needs no explanation. From 5 to -15 the purchase accounts for the drop, which leaves only the
// finding for being below zero.
INSTANTIATE_TEST_SUITE_P(
    Traces, TraceTest,
    ::testing::Values(
        TraceCase{"APanelOnTheHub",
                  {kScreens, kTitle, kHub, R"({"kind":"panel","name":"Shop","open":true,"t":5})"},
                  {}},
        TraceCase{
            "AShopOpeningOverTheTitle",
            {kScreens, kTitle, kHub, R"({"kind":"screen","name":"title","root":"Title","t":8})",
             R"({"kind":"panel","name":"CoinsPanel","open":true,"t":8.4})"},
            {"panel:CoinsPanel:title"}},
        TraceCase{"ShortBlocks",
                  {R"({"kind":"block","on":true,"t":1})", R"({"kind":"block","on":false,"t":9})",
                   R"({"kind":"block","on":true,"t":12})", R"({"kind":"block","on":false,"t":13})"},
                  {}},
        TraceCase{
            "ABlockTooLong",
            {R"({"kind":"block","on":true,"t":1})", R"({"kind":"block","on":false,"t":11.5})"},
            {"block"}},
        TraceCase{"SequencesInARowEachShort",
                  {R"({"kind":"block","on":true,"t":1})",
                   R"({"again":true,"kind":"block","on":true,"t":6})",
                   R"({"again":true,"kind":"block","on":true,"t":7.25})",
                   R"({"kind":"block","on":false,"t":16.2})"},
                  {}},
        TraceCase{"StillBlockedAtTheEnd",
                  {R"({"kind":"block","on":true,"t":1})", R"({"kind":"frame","t":30})",
                   R"({"kind":"log","level":"info","text":"x","t":30})"},
                  {"block"}},
        TraceCase{
            "ALoggedErrorIsAFault",
            {R"({"kind":"log","level":"warning","text":"No sound","t":1})",
             R"({"kind":"log","level":"error","text":"Exception in Hole.OnMoleClick on 'Carrots/Holes/Hole3': bad 12","t":2})"},
            {"fault:Exception in Hole.OnMoleClick on 'Carrots/Holes/Hole#': bad #"}},
        TraceCase{
            "APurchasePaysForTheDrop",
            {R"({"kind":"coins","balance":30,"t":0})",
             R"({"kind":"purchase","cost":20,"item":"MainScene/Shop/Fence1","t":5})",
             R"({"kind":"coins","balance":10,"t":5})", R"({"kind":"coins","balance":17,"t":9})"},
            {}},
        TraceCase{
            "ADropWithoutAPurchaseLosesCoins",
            {R"({"kind":"coins","balance":30,"t":0})", R"({"kind":"coins","balance":29,"t":5})"},
            {"coins:lost"}},
        TraceCase{"BelowZero",
                  {R"({"kind":"coins","balance":5,"t":0})",
                   R"({"kind":"purchase","cost":20,"item":"x","t":1})",
                   R"({"kind":"coins","balance":-15,"t":1})"},
                  {"coins:below zero"}},
        TraceCase{
            "APressOnTheHubFromTheTitle",
            {kScreens, kTitle,
             R"({"hit":"Title/PlayButton","kind":"press","t":1,"to":"Title/PlayButton","x":640,"y":540})",
             R"({"hit":"Fade/RaycastBlock","kind":"press","t":2,"to":"","x":640,"y":540})",
             R"({"hit":"TestAds/Interstitial/Close","kind":"press","t":2.5,"to":"TestAds/Interstitial/Close","x":1,"y":1})",
             R"({"hit":"MainScene/Shop/Parent/Panel/Container/DragArea","kind":"press","t":3,"to":"MainScene/Shop/Parent/Panel/Container","x":640,"y":540})"},
            {"screen:title:MainScene"}},
        TraceCase{
            "PressesOnTheirOwnScreen",
            {kScreens, kTitle,
             R"({"hit":"Title/PlayButton","kind":"press","t":1,"to":"Title/PlayButton","x":640,"y":540})",
             kHub,
             R"({"hit":"MainScene/UI/SceneCoins","kind":"press","t":5,"to":"MainScene/UI/SceneCoins","x":640,"y":40})",
             R"({"hit":"","kind":"press","t":6,"to":"","x":3,"y":3})"},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The line with "again" at 6 ends one sequence and starts the next without releasing the input.
TEST(RunCheckTest, MeasuresEachSequenceFromItsOwnStart) {
  RunCheck check(10);
  Feed(check,
       {R"({"kind":"block","on":true,"t":1})", R"({"again":true,"kind":"block","on":true,"t":6})",
        R"({"kind":"block","on":false,"t":14.9})"});
  // The sequences last 5 s (1 to 6) and 8.9 s (6 to 14.9), so the longest starts at 6, while the
  // input is held for 13.9 s from 1 to 14.9. The tolerance absorbs the rounding of decimal times
  // in binary.
  EXPECT_NEAR(check.Figure().longestBlock, 8.9, 1e-9);
  EXPECT_NEAR(check.Figure().longestBlockAt, 6, 1e-9);
  EXPECT_NEAR(check.Figure().longestHeld, 13.9, 1e-9);
}

// The second constructor argument is the balance stored before the start. With 45 stored, a first
// reading of 40 counts as lost coins although the trace itself shows no drop.
TEST(RunCheckTest, TheBalanceReadAtAStartMustBeTheOneStored) {
  RunCheck check(10, 45);
  Feed(check, {R"({"kind":"coins","balance":40,"t":0})"});
  EXPECT_EQ(Keys(check), std::vector<std::string>{"coins:lost"});
  // A second checker is needed because the first has already closed its trace and keeps its
  // finding.
  RunCheck same(10, 45);
  Feed(same, {R"({"kind":"coins","balance":45,"t":0})"});
  EXPECT_TRUE(same.Findings().empty());
}

TEST(RunCheckTest, CountsWhatTheRunReached) {
  RunCheck check(10);
  Feed(check, {kScreens, kTitle, kHub, R"({"kind":"panel","name":"Shop","open":true,"t":5})",
               R"({"kind":"panel","name":"Shop","open":false,"t":7})",
               R"({"kind":"ad","show":"rewarded","t":8})",
               R"({"kind":"log","level":"info","text":"LevelDone","t":9})",
               R"({"kind":"log","level":"info","text":"LevelDone received","t":9})",
               R"({"clip":"ExitButton","kind":"sound","t":10})"});
  // Reached things form a set, so closing Shop adds nothing. A rewarded ad and a finished level
  // appear under readable names instead of the words of the trace.
  EXPECT_EQ(check.Figure().reached,
            (std::set<std::string>{"title", "hub", "Shop", "rewarded video", "level end"}));
  // One level: a stand-alone scene's probe answering it is not another.
  EXPECT_EQ(check.Figure().levelEnds, 1);
  // The click sound of the button is the sign that the run was left through it; the ending tests
  // rely on the same line.
  EXPECT_TRUE(check.Figure().exitButton);
  // The length of the run is the time of the last line, here the sound at 10.
  EXPECT_DOUBLE_EQ(check.Figure().seconds, 10);
}

// How a start of the game ended.
struct EndCase {
  const char* name;
  Ending ending;
  // Adds the sound of the exit button to the trace, which can make an early end legitimate.
  bool exitButton;
  std::vector<std::string> keys;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// The defaults describe a plain run of 20 s with no signal, timeout, replay or output. The cases
// pass their arguments by position, so a new parameter belongs at the end.
Ending End(int status, double requested = 20, int signal = 0, bool timedOut = false,
           bool replay = false, std::string output = "") {
  Ending e;
  e.status = status;
  e.requestedSeconds = requested;
  e.signal = signal;
  e.timedOut = timedOut;
  e.replay = replay;
  e.output = std::move(output);
  return e;
}

class EndingTest : public ::testing::TestWithParam<EndCase> {};

// Each case shares one clean trace, so the findings come from the ending and from whether the exit
// button was heard.
TEST_P(EndingTest, JudgesHowTheGameEnded) {
  const EndCase& c = GetParam();
  RunCheck check(10);
  // 12 s of game, 12.5 s of the run's clock (an ad stood the game still meanwhile).
  std::vector<std::string> lines{R"({"kind":"log","level":"info","text":"x","t":12})",
                                 R"({"dt_ms":16.7,"frame":750,"kind":"frame","t":12})"};
  if (c.exitButton) lines.push_back(R"({"clip":"ExitButton","kind":"sound","t":12})");
  Feed(check, lines);
  // Comes after the trace, since the verdict depends on how long the run lasted and on the exit
  // button.
  check.Ended(c.ending);
  EXPECT_EQ(Keys(check), c.keys);
}

// A timeout wins over its signal: signal 9 with timedOut gives only a hang, while signal 11 alone
// gives a crash. A replay that stops with status 1 because its script had not finished is accepted
// when the exit button cut it short, and is an early exit otherwise. A sanitizer report in the
// output adds its own finding ahead of the one for the exit status.
INSTANTIATE_TEST_SUITE_P(
    Endings, EndingTest,
    ::testing::Values(
        EndCase{"TimeIsUp", End(0, 12.5), false, {}},
        EndCase{"TimeIsNotUp", End(0, 14.5), false, {"exit:early"}},
        EndCase{"TheExitButton", End(0, 300), true, {}},
        EndCase{"EndedByItself", End(0, 300), false, {"exit:early"}},
        EndCase{"ASignal", End(0, 300, 11), false, {"crash"}},
        EndCase{"AHang", End(0, 300, 9, true), false, {"hang"}},
        EndCase{"AnInternalError",
                End(3, 300, 0, false, false, "farm: internal error: x\n"),
                false,
                {"exit:status 3"}},
        EndCase{"AReplayCutByTheExitButton",
                End(1, 0, 0, false, true, "farm: the script had not finished when the run ended\n"),
                true,
                {}},
        EndCase{"AReplayThatEndedByItself",
                End(1, 0, 0, false, true, "farm: the script had not finished when the run ended\n"),
                false,
                {"exit:early"}},
        EndCase{"ASanitizerReport",
                End(1, 300, 0, false, false,
                    "x\n==1==ERROR: AddressSanitizer: heap-use-after-free on address\n"
                    "SUMMARY: AddressSanitizer: heap-use-after-free Fade.cpp:80\n"),
                false,
                {"sanitizer:address", "exit:status 1"}},
        EndCase{"UndefinedBehaviour",
                End(1, 300, 0, false, false, "Move.cpp:12:3: runtime error: signed overflow\n"),
                false,
                {"sanitizer:undefined", "exit:status 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A data folder of its own per test.
class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() {
    std::random_device r;
    // The random number keeps test processes running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("farm-monkey-test-" + std::to_string(r()));
    fs::create_directories(dir_);
  }
  // Runs after a failed expectation too, so the folder does not stay behind.
  ~PrefsTest() override { fs::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the text is on disk before Check
  // reads the folder.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }
  // The single coins line sets the last balance shown, which Prefs then compares with the file.
  // The trace must therefore be fed first.
  std::vector<std::string> Check(long long lastCoins) {
    RunCheck check(10);
    Feed(check, {R"({"kind":"coins","balance":)" + std::to_string(lastCoins) + R"(,"t":1})"});
    check.Prefs(dir_);
    return Keys(check);
  }
  fs::path dir_;
};

TEST_F(PrefsTest, AWholeFileWithTheLastBalancePasses) {
  Write("prefs.json", R"({"ints":{"Coins":35},"strings":{}})");
  EXPECT_TRUE(Check(35).empty());
}

// The text stops in the middle of a key. Only the broken file is reported, with no second finding
// about a balance that could not be read.
TEST_F(PrefsTest, ABrokenFileFails) {
  Write("prefs.json", R"({"ints":{"Coins":35},"stri)");
  EXPECT_EQ(Check(35), std::vector<std::string>{"prefs:broken"});
}

// The current file is valid and has no Coins entry, which agrees with a last balance of 0. The
// finding thus comes from the name of the second file alone.
TEST_F(PrefsTest, ACorruptFileMovedAsideFails) {
  Write("prefs.json", R"({"ints":{},"strings":{}})");
  Write("prefs.json.corrupt-1700000000", "{");
  EXPECT_EQ(Check(0), std::vector<std::string>{"prefs:corrupt"});
}

// The file parses, but holds 20 where the trace last showed 35.
TEST_F(PrefsTest, ABalanceOtherThanTheLastShownFails) {
  Write("prefs.json", R"({"ints":{"Coins":20},"strings":{}})");
  EXPECT_EQ(Check(35), std::vector<std::string>{"coins:lost"});
}

}  // namespace
}  // namespace monkey
