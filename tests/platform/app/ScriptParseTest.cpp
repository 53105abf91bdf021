#include <gtest/gtest.h>

#include "platform/app/ScriptRunner.h"

namespace platform {
namespace {

struct BadScript {
  const char* name;
  std::string text;
  std::string error;
};
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class ScriptParseErrorTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptParseErrorTest, NamesFileLineAndReason) {
  ScriptRunner runner;
  std::string error;
  EXPECT_FALSE(runner.Parse(GetParam().text, "play.txt", error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParseErrorTest,
    ::testing::Values(
        BadScript{"UnknownAction", "jump 3", "play.txt:1: unknown action 'jump'"},
        BadScript{"WaitWithoutSeconds", "wait", "play.txt:1: usage: wait SECONDS"},
        BadScript{"WaitNotANumber", "wait soon", "play.txt:1: usage: wait SECONDS"},
        BadScript{"WaitNegative", "wait -1", "play.txt:1: usage: wait SECONDS"},
        BadScript{"WaitTwoNumbers", "wait 1 2", "play.txt:1: usage: wait SECONDS"},
        BadScript{"UntilUnquoted", "until tick", "play.txt:1: usage: until \"TEXT\" [SECONDS]"},
        BadScript{"UntilBadSeconds", "until \"tick\" soon",
                  "play.txt:1: usage: until \"TEXT\" [SECONDS]"},
        BadScript{"UnterminatedQuote", "until \"tick", "play.txt:1: unterminated quoted text"},
        BadScript{"LoopUntilUnquoted", "loop-until tick\nend",
                  "play.txt:1: usage: loop-until \"TEXT\" [SECONDS]"},
        BadScript{"TapWithoutTarget", "tap", "play.txt:1: usage: tap PATH | X Y"},
        BadScript{"TapTooMuch", "tap A B", "play.txt:1: usage: tap PATH | X Y"},
        BadScript{"MoveBadSeconds", "move A soon", "play.txt:1: usage: move PATH|X Y [SECONDS]"},
        BadScript{"DragOneTarget", "drag A",
                  "play.txt:1: usage: drag FROM TO [SECONDS] (FROM and TO: PATH or X Y)"},
        BadScript{"ReleaseWithArgument", "release A", "play.txt:1: usage: release"},
        BadScript{"TapAllWithoutPattern", "tap-all", "play.txt:1: usage: tap-all PATTERN"},
        BadScript{"ExpectBadState", "expect A/B shown",
                  "play.txt:1: usage: expect PATH active|inactive"},
        BadScript{"ExpectPrefBadRange", "expect-pref Coins 1..many",
                  "play.txt:1: expect-pref range must be MIN..MAX numbers"},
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
        BadScript{"LineNumbersCountBlankAndCommentLines", "wait 1\n\n# a comment\n  bogus # here",
                  "play.txt:4: unknown action 'bogus'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptParseTest, AGoodScriptParses) {
  ScriptRunner runner;
  std::string error;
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
  };
  for (auto& c : cases) {
    EXPECT_EQ(ScriptRunner::MatchPattern(c.pattern, c.path), c.match)
        << c.pattern << " vs " << c.path;
  }
}

}  // namespace
}  // namespace platform
