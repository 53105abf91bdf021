/*
 * Feeds script text to ScriptRunner::Parse and path patterns to ScriptRunner::MatchPattern,
 * without starting the game. Bad scripts come from tables that give the text and the message it
 * must produce; most messages are compared whole, so a change of wording in the parser has to be
 * made here too. The remaining tests hold the limits: which numbers count, how long a message may
 * grow, how deep blocks may nest and how much work a pattern may cost.
 */
#include <gtest/gtest.h>

#include "platform/app/ScriptRunner.h"

namespace platform {
namespace {

// One script that must be refused. The name becomes part of the test's name, so it must be unique
// in the table and hold only letters, digits and underscores. The error is the whole message, with
// file and line.
struct BadScript {
  const char* name;
  std::string text;
  std::string error;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadScript. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class ScriptParseErrorTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptParseErrorTest, NamesFileLineAndReason) {
  ScriptRunner runner;
  std::string error;
  // The script is passed as text; "play.txt" only labels the message.
  EXPECT_FALSE(runner.Parse(GetParam().text, "play.txt", error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParseErrorTest,
    ::testing::Values(
        BadScript{"UnknownAction", "jump 3", "play.txt:1: unknown action 'jump'"},
        BadScript{"WaitWithoutSeconds", "wait",
                  "play.txt:1: usage: wait SECONDS (seconds from 0 to 86400)"},
        BadScript{"WaitNotANumber", "wait soon",
                  "play.txt:1: usage: wait SECONDS (seconds from 0 to 86400)"},
        BadScript{"WaitNegative", "wait -1",
                  "play.txt:1: usage: wait SECONDS (seconds from 0 to 86400)"},
        BadScript{"WaitTwoNumbers", "wait 1 2",
                  "play.txt:1: usage: wait SECONDS (seconds from 0 to 86400)"},
        BadScript{"UntilUnquoted", "until tick",
                  "play.txt:1: usage: until \"TEXT\" [SECONDS] (seconds from 0 to 86400)"},
        BadScript{"UntilBadSeconds", "until \"tick\" soon",
                  "play.txt:1: usage: until \"TEXT\" [SECONDS] (seconds from 0 to 86400)"},
        BadScript{"UnterminatedQuote", "until \"tick", "play.txt:1: unterminated quoted text"},
        BadScript{"LoopUntilUnquoted", "loop-until tick\nend",
                  "play.txt:1: usage: loop-until \"TEXT\" [SECONDS] (seconds from 0 to 86400)"},
        BadScript{"TapWithoutTarget", "tap", "play.txt:1: usage: tap PATH | X Y"},
        BadScript{"TapTooMuch", "tap A B", "play.txt:1: usage: tap PATH | X Y"},
        BadScript{"MoveBadSeconds", "move A soon",
                  "play.txt:1: usage: move PATH|X Y [SECONDS] (seconds from 0 to 86400)"},
        BadScript{"DragOneTarget", "drag A",
                  "play.txt:1: usage: drag FROM TO [SECONDS] (FROM and TO: PATH or X Y) (seconds "
                  "from 0 to 86400)"},
        BadScript{"ReleaseWithArgument", "release A", "play.txt:1: usage: release"},
        BadScript{"TapAllWithoutPattern", "tap-all", "play.txt:1: usage: tap-all PATTERN"},
        BadScript{"ExpectBadState", "expect A/B shown",
                  "play.txt:1: usage: expect PATH active|inactive"},
        BadScript{"ExpectPrefBadRange", "expect-pref Coins 1..many",
                  "play.txt:1: expect-pref range must be MIN..MAX numbers, MIN not above MAX"},
        BadScript{"ExpectPrefWithoutValue", "expect-pref Coins",
                  "play.txt:1: usage: expect-pref KEY VALUE|MIN..MAX"},
        BadScript{"ExpectLogUnquoted", "expect-log LevelDone",
                  "play.txt:1: usage: expect-log \"TEXT\""},
        BadScript{"RepeatFraction", "repeat 2.5\nend", "play.txt:1: usage: repeat COUNT"},
        BadScript{"RepeatNegative", "repeat -1\nend", "play.txt:1: usage: repeat COUNT"},
        BadScript{"RepeatHuge", "repeat 1e20\nend", "play.txt:1: usage: repeat COUNT"},
        BadScript{"EndWithoutBlock", "wait 1\nend",
                  "play.txt:2: 'end' without repeat or loop-until"},
        BadScript{"EndWithArgument", "repeat 1\nend now", "play.txt:2: usage: end"},
        BadScript{"UnclosedBlockNamesItsOpeningLine",
                  "wait 1\nrepeat 2\n  loop-until \"x\"\n  end\n",
                  "play.txt:2: block is not closed with 'end'"},
        BadScript{"ShotWithoutFile", "shot", "play.txt:1: usage: shot FILE"},
        BadScript{"QuitWithArgument", "quit now", "play.txt:1: usage: quit"},
        BadScript{"ExpectPrefRangeReversed", "expect-pref Coins 10..1",
                  "play.txt:1: expect-pref range must be MIN..MAX numbers, MIN not above MAX"},
        BadScript{"ExpectPrefRangeNotFinite", "expect-pref Coins nan..5",
                  "play.txt:1: expect-pref range must be MIN..MAX numbers, MIN not above MAX"},
        BadScript{"LineNumbersCountBlankAndCommentLines", "wait 1\n\n# a comment\n  bogus # here",
                  "play.txt:4: unknown action 'bogus'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Times and coordinates that are not finite, or out of range, never reach the runner: a wait of
// nan seconds would never end.
TEST(ScriptParseTest, TimesAndPointsMustBeFiniteAndInRange) {
  // The same tail ends each usage message that takes seconds, so the limit is written once for
  // this test.
  const std::string range = " (seconds from 0 to 86400)";
  struct Case {
    std::string line;
    std::string error;  // after "play.txt:1: "
  };
  const std::string wait = "usage: wait SECONDS" + range;
  const std::string until = "usage: until \"TEXT\" [SECONDS]" + range;
  const std::string loop = "usage: loop-until \"TEXT\" [SECONDS]" + range;
  const std::string move = "usage: move PATH|X Y [SECONDS]" + range;
  const std::string drag = "usage: drag FROM TO [SECONDS] (FROM and TO: PATH or X Y)" + range;
  // 1e999 and 1e400 are too large for a double, and 86401 is one second past the limit. 1e7 is
  // finite and still refused as a coordinate, while the script at the end of this test gets 100000
  // through, so the bound for points lies between the two.
  const Case cases[] = {
      {"wait nan", wait},
      {"wait NaN", wait},
      {"wait inf", wait},
      {"wait -inf", wait},
      {"wait 1e999", wait},
      {"wait 86401", wait},
      {"wait 0x10", ""},  // a hexadecimal number is still a number
      {"until \"x\" nan", until},
      {"until \"x\" inf", until},
      {"loop-until \"x\" nan\nend", loop},
      {"move A nan", move},
      {"move 1 2 inf", move},
      {"move nan 2 0.3", move},  // "nan" is a path, then two numbers are too many
      {"drag A B nan", drag},
      {"drag 1 2 3 4 1e400", drag},
      {"tap nan nan", "usage: tap PATH | X Y"},
      {"tap 1e7 5", "usage: tap PATH | X Y"},
  };
  // A new runner for each line, so that nothing left by a refused script can affect the next one.
  for (const auto& c : cases) {
    ScriptRunner runner;
    std::string error;
    bool ok = runner.Parse(c.line, "play.txt", error);
    // An empty error marks a line that must parse.
    if (c.error.empty()) {
      EXPECT_TRUE(ok) << c.line << ": " << error;
    } else {
      EXPECT_FALSE(ok) << c.line;
      EXPECT_EQ(error, "play.txt:1: " + c.error) << c.line;
    }
  }
  ScriptRunner runner;
  std::string error;
  // The ends of the range belong to it: 86400 seconds and 0 seconds both pass. Negative points
  // parse as well, because the window's size matters only when the action runs.
  EXPECT_TRUE(
      runner.Parse("wait 86400\nmove 0 0 0\ndrag -5 -5 100000 100000 0.5\n", "play.txt", error))
      << error;
}

TEST(ScriptParseTest, LongTextsAreCutInMessagesAndDeepBlocksAreRefused) {
  ScriptRunner runner;
  std::string error;
  // The unknown word is 10 << 20 = 10,485,760 characters long and the file name 5000. Staying
  // under 500 bytes therefore takes cutting both of them.
  EXPECT_FALSE(runner.Parse(std::string(10 << 20, 'j') + " 3", std::string(5000, 'f'), error));
  EXPECT_LT(error.size(), 500u);
  EXPECT_NE(error.find(":1: unknown action 'jjjj"), std::string::npos) << error.substr(0, 200);
  // The ellipsis stands just before the closing quote, so the word is cut inside its quotes and
  // the message keeps its form.
  EXPECT_NE(error.find("…'"), std::string::npos) << error.substr(0, 200);

  // Exactly kMaxBlockDepth nested blocks, each closed again: the deepest script that must still
  // parse.
  std::string deep;
  for (size_t i = 0; i < ScriptRunner::kMaxBlockDepth; ++i) deep += "repeat 1\n";
  deep += "wait 0\n";
  for (size_t i = 0; i < ScriptRunner::kMaxBlockDepth; ++i) deep += "end\n";
  EXPECT_TRUE(runner.Parse(deep, "play.txt", error)) << error;
  EXPECT_FALSE(runner.Parse("repeat 1\n" + deep + "end\n", "play.txt", error));
  EXPECT_EQ(error, "play.txt:" + std::to_string(ScriptRunner::kMaxBlockDepth + 1) +
                       ": blocks nest deeper than 64 levels");
  // None of these blocks is closed. Parse has to return false for them and not run out of stack.
  std::string hundredThousand;
  for (int i = 0; i < 100000; ++i) hundredThousand += "repeat 2\n";
  EXPECT_FALSE(runner.Parse(hundredThousand, "play.txt", error));
}

TEST(ScriptParseTest, AGoodScriptParses) {
  ScriptRunner runner;
  std::string error;
  // Shows the forms an action can take: a target as a path or as two numbers, seconds given or
  // left out, a comment behind an action, nested blocks. In the raw string the backslashes reach
  // the parser, so the expect-log line tests escaped quotes.
  EXPECT_TRUE(runner.Parse(R"(# every action once
wait 0.5
until "tick 1" 3   # a comment after an action
tap Demo/Child
tap 100 200.5
press Demo
move 10 20 0.2
release
drag Demo/A Demo/B 0.4
drag 1 2 3 4
tap-all Demo/*
expect Demo active
expect-pref Coins 10
expect-pref Coins 0..100
expect-pref Name "Bob"
expect-log "with \"quotes\""
repeat 2
  loop-until "done" 5
    wait 0.1
  end
end
shot out.png
quit
)",
                           "play.txt", error))
      << error;
}

TEST(ScriptPatternTest, StarMatchesWithinOneSegment) {
  struct Case {
    const char* pattern;
    const char* path;
    bool match;
  };
  const Case cases[] = {
      {"Carrots/Holes/Hole*", "Carrots/Holes/Hole3", true},
      {"Carrots/*/Hole3", "Carrots/Holes/Hole3", true},
      {"Carrots/*", "Carrots/Holes/Hole3", false},
      {"Carrots/Hole*", "Carrots/Holes", true},
      {"*", "Carrots", true},
      {"Car*ts", "Carrots", true},
      {"Car*ts", "Carrot", false},
      {"Carrots", "Carrots/Holes", false},
      {"**a*", "xxa", true},
      {"a*b*c", "abxbc", true},
      {"a*b*c", "abxbd", false},
      {"", "", true},
      {"*", "", true},
  };
  for (auto& c : cases) {
    EXPECT_EQ(ScriptRunner::MatchPattern(c.pattern, c.path), c.match)
        << c.pattern << " vs " << c.path;
  }
}

// A long pattern of stars against a long name is matched without recursion and quickly (a
// backtracking match would take years and a stack frame per character).
TEST(ScriptPatternTest, LongPatternsAreMatchedQuickly) {
  // The pattern has 2000 stars, each followed by an "a", and ends in "b". The name is all "a", so
  // the match fails only at its very end, where a backtracking matcher would go on to try every
  // other way to place the stars.
  std::string pattern;
  for (int i = 0; i < 2000; ++i) pattern += "*a";
  pattern += "b";
  std::string name(20000, 'a');
  EXPECT_FALSE(ScriptRunner::MatchPattern(pattern, name));
  // With a final "b" the same pattern matches, so the refusal above is not just a limit on length.
  EXPECT_TRUE(ScriptRunner::MatchPattern(pattern, name + "b"));
}

}  // namespace
}  // namespace platform
