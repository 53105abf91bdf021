/*
 * Checks the gate from the side of whoever asks: a request puts up a sum, and the action passed
 * along runs only once the right answer is given. The tests call the answer handlers directly and
 * count runs of the action in a member. They also cover the drawing of sums and keys, the log and
 * trace lines, and the cases where no question can be shown. SetUp turns the gate on in the
 * settings and builds a new gate for each test, so no open question passes from one test to
 * another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "parents/GateFixture.h"
#include "parents/ParentalGate.h"
#include "platform/app/Settings.h"
#include "platform/core/Trace.h"
#include "shell/ShellFixture.h"

namespace farm {
namespace {

using testing::LogRecorder;
using testing::MakeGate;
using testing::ShellTest;
using testing::ScratchFolder;

class GateTest : public ShellTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Settings::Instance().LoadFromTexts({{"parents", R"({"gate": true})"}}));
    GoLive();
    gate = MakeGate(scene());
  }
  void TearDown() override { Settings::Instance().Clear(); }

  // Asks for a way out that counts how often it ran.
  void Ask(Handle<GameObject> requester = {}) {
    // The action captures the test object, so it must not be kept and run after the test has
    // ended.
    ParentalGate::Ask(
        "test", [this] { ++ran; }, requester);
  }
  GameObject* View() { return gate->View.Get(); }
  // The answer keys' x positions, Right first.
  std::vector<float> Places() {
    // The right key comes first, so element 0 is its place whatever the shuffle did; the test of
    // moving keys relies on this.
    std::vector<float> out;
    for (auto* key : {gate->RightAnswer.Get(), gate->WrongAnswers[0].Get(),
                      gate->WrongAnswers[1].Get(), gate->WrongAnswers[2].Get()}) {
      out.push_back(key->GetComponent<UiRect>()->AnchoredPosition.x);
    }
    return out;
  }
  static std::string Digit(GameObject* key) {
    return key->Find("Digit")->GetComponent<UiText>()->Text;
  }

  ParentalGate* gate = nullptr;
  int ran = 0;
};

// Only the right answer lets the request through, once; every other way closes the gate.
TEST_F(GateTest, OnlyTheRightAnswerRunsWhatWasAskedFor) {
  enum class Way { Right, Wrong, Outside, RequesterGone, GateDeactivated };
  // runs is how often the action may have run by the end of the case; line is the log text
  // expected for that way out.
  struct Case {
    const char* name;
    Way way;
    int runs;
    const char* line;
  };
  const Case cases[] = {
      {"Right", Way::Right, 1, "Grown-up's gate (test): passed"},
      {"Wrong", Way::Wrong, 0, "Grown-up's gate (test): wrong answer, nothing opens"},
      {"Outside", Way::Outside, 0,
       "Grown-up's gate (test): closed by a tap outside, nothing opens"},
      {"RequesterGone", Way::RequesterGone, 0,
       "Grown-up's gate (test): closed: what asked for it went away"},
      {"GateDeactivated", Way::GateDeactivated, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture and one gate, so the count starts over here, and each case
    // relies on the one before having closed the gate.
    ran = 0;
    GameObject* requester = Make(std::string("Requester") + c.name);
    LogRecorder log;
    Ask(Handle<GameObject>(requester));
    ASSERT_TRUE(gate->IsOpen());
    EXPECT_TRUE(View()->ActiveSelf());
    EXPECT_EQ(ran, 0);
    // The question must survive a frame while its requester is still active; otherwise the right
    // answer after it would run nothing.
    Frame();
    switch (c.way) {
      case Way::Right:
        gate->OnRightAnswer();
        break;
      case Way::Wrong:
        gate->OnWrongAnswer();
        break;
      case Way::Outside:
        gate->Close();
        break;
      case Way::RequesterGone:
        requester->SetActive(false);
        // The gate needs a frame to notice that the requester is inactive.
        Frame();
        break;
      case Way::GateDeactivated:
        // Off and on again: the gate must come back closed, not with the old question, and it must
        // be active for the next case to ask.
        gate->Owner().SetActive(false);
        gate->Owner().SetActive(true);
        break;
    }
    EXPECT_FALSE(gate->IsOpen());
    EXPECT_FALSE(View()->ActiveSelf());
    // A late answer changes nothing.
    gate->OnRightAnswer();
    // For the Right case this comes after a second right answer, so a count still at 1 shows that
    // the action was used up by the first.
    gate->OnWrongAnswer();
    EXPECT_EQ(ran, c.runs);
    if (*c.line) {
      EXPECT_TRUE(log.Has(c.line));
    }
  }
}

TEST_F(GateTest, ARequestWhileTheGateIsOpenIsIgnored) {
  int other = 0;
  Ask();
  const int sum = gate->Answer();
  // This request is dropped, not queued: its action has still not run after the first question is
  // passed.
  ParentalGate::Ask("other", [&other] { ++other; });
  EXPECT_EQ(gate->Answer(), sum) << "the open question stays";
  gate->OnRightAnswer();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(other, 0);
  // Closed, it takes the next request.
  ParentalGate::Ask("other", [&other] { ++other; });
  EXPECT_TRUE(gate->IsOpen());
  gate->OnRightAnswer();
  EXPECT_EQ(other, 1);
}

TEST_F(GateTest, TheActionMayAskForTheGateAgain) {
  // The inner request is made while the right answer is being handled. The gate therefore has to
  // be closed before it runs the action, or it would ignore this request as one made while open.
  ParentalGate::Ask("first", [this] { Ask(); });
  gate->OnRightAnswer();
  EXPECT_TRUE(gate->IsOpen()) << "a second question, as the corner's does not";
  gate->OnRightAnswer();
  EXPECT_EQ(ran, 1);
}

// Every sum is small and in digits, none is the one before, the keys show the answer and three
// other digits near it, and they change places.
TEST_F(GateTest, EverySumIsSmallNewAndItsKeysMove) {
  // Read before the first question, so these are still the places that MakeGate gave.
  const std::vector<float> design = Places();
  std::set<float> rightPlaces;
  int lastFirst = 0, lastSecond = 0;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    Ask();
    const int a = gate->FirstTerm(), b = gate->SecondTerm();
    EXPECT_GE(a, ParentalGate::MinTerm);
    EXPECT_LE(a, ParentalGate::MaxTerm);
    EXPECT_GE(b, ParentalGate::MinTerm);
    // Keeps the answer to a single digit, which is all that a key shows.
    EXPECT_LE(a + b, 9);
    EXPECT_FALSE(a == lastFirst && b == lastSecond) << "the same sum twice in a row";
    lastFirst = a;
    lastSecond = b;
    EXPECT_EQ(gate->FirstNumber->Text, std::to_string(a));
    EXPECT_EQ(gate->SecondNumber->Text, std::to_string(b));
    EXPECT_EQ(Digit(gate->RightAnswer.Get()), std::to_string(a + b));

    std::vector<int> choices = gate->Choices();
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(std::set<int>(choices.begin(), choices.end()).size(), 4u) << "a digit twice";
    EXPECT_EQ(std::count(choices.begin(), choices.end(), a + b), 1);
    for (int d : choices) {
      EXPECT_GE(d, 1);
      EXPECT_LE(d, 9);
      // For an answer of 9 this leaves just 6, 7, 8 and 9, exactly enough for four different keys;
      // for 5 it allows 2 to 8.
      EXPECT_LE(std::abs(d - (a + b)), 3);
    }
    std::vector<float> places = Places();
    // Must come before the sort, after which element 0 is simply the leftmost place.
    rightPlaces.insert(places[0]);
    std::sort(places.begin(), places.end());
    std::vector<float> sortedDesign = design;
    std::sort(sortedDesign.begin(), sortedDesign.end());
    // Sorted, both lists read -345, -115, 115, 345. Exact comparison of floats works here because
    // the keys trade places and no new position is computed.
    EXPECT_EQ(places, sortedDesign) << "the keys keep to their places";
    gate->Close();
  }
  // With an even shuffle, 300 rounds make it practically impossible to miss one of the four places
  // by chance.
  EXPECT_EQ(rightPlaces.size(), 4u) << "the right key visits every place";
}

TEST_F(GateTest, TheSameSeedAsksTheSameSums) {
  auto sums = [this] {
    std::vector<std::pair<int, std::vector<int>>> out;
    for (int i = 0; i < 8; ++i) {
      Ask();
      // Packs the terms in order, so 3 + 4 gives 34 and 4 + 3 gives 43; two runs that swap the
      // terms would not compare equal.
      out.push_back({gate->FirstTerm() * 10 + gate->SecondTerm(), gate->Choices()});
      gate->Close();
    }
    return out;
  };
  Random::Seed(42);
  auto first = sums();
  // Seeding again restarts the generator, so the second run draws the same numbers as the first.
  // The choices are compared in order as well.
  Random::Seed(42);
  auto second = sums();
  EXPECT_EQ(first, second);
}

// A play script passes the gate like a grown-up: the trace and the log name the right key.
TEST_F(GateTest, TheOpeningNamesTheRightKeysPath) {
  ScratchFolder dir;
  const std::string path = dir.Path() + "/trace.jsonl";
  ASSERT_TRUE(Trace::Open(path));
  LogRecorder log;
  Ask();
  gate->OnWrongAnswer();
  // Closed before the file is read back, so that both lines are in it.
  Trace::Close();
  const std::string right = "Gate/View/Panel/Answers/Right";
  EXPECT_TRUE(log.Has("Grown-up's gate (test): open, " + std::to_string(gate->FirstTerm()) + " + " +
                      std::to_string(gate->SecondTerm()) + "; the answer " +
                      std::to_string(gate->Answer()) + " is " + right));
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    // The trace may hold other kinds of lines, so only the gate's are counted.
    if (j["kind"] == "gate") lines.push_back(j);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "open");
  EXPECT_EQ(lines[0]["for"], "test");
  EXPECT_EQ(lines[0]["right"], right);
  // The gate is closed by now, yet its last sum and choices can still be read, which the
  // comparisons here depend on.
  EXPECT_EQ(lines[0]["answer"], gate->Answer());
  EXPECT_EQ(lines[0]["choices"], nlohmann::json(gate->Choices()));
  EXPECT_EQ(lines[1]["event"], "wrong");
}

TEST_F(GateTest, WithTheGateOffARequestPassesAtOnce) {
  ASSERT_TRUE(Settings::Instance().Override("parents.gate=false"));
  Ask();
  // No frame runs in between: with the gate off, the action runs inside Ask itself.
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(gate->IsOpen());
}

TEST_F(GateTest, WithoutAGateInTheSceneNothingOpens) {
  // From here on the fixture's gate pointer leads to a destroyed object, so the rest of the test
  // must not use it.
  platform::Destroy(&gate->Owner());
  Frame();
  LogRecorder log;
  Ask();
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(log.Has("Grown-up's gate (test): there is no gate in the scene; nothing opens",
                      LogLevel::Warning));
}

TEST_F(GateTest, AGateWithMissingPartsSaysWhichAndOpensNothing) {
  // Two parts are taken away so that the message has to list every missing one and not stop at the
  // first.
  gate->RightAnswer.Reset();
  gate->WrongAnswers.clear();
  LogRecorder log;
  Ask();
  EXPECT_FALSE(gate->IsOpen());
  EXPECT_FALSE(View()->ActiveSelf());
  // No question was opened, so even a right answer has no action to run.
  gate->OnRightAnswer();
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(log.Has("ParentalGate on Gate: RightAnswer, WrongAnswers not set", LogLevel::Error));
}

TEST_F(GateTest, ThePanelPopsIn) {
  Ask();
  // Read before any frame has run, so this is the size the pop begins from. After 0.3 s the panel
  // must stand at exactly 1, not just near it.
  const float start = gate->Panel->GetTransform().LocalScale().x;
  EXPECT_LT(start, 0.8f);
  RunFor(0.3);
  EXPECT_FLOAT_EQ(gate->Panel->GetTransform().LocalScale().x, 1.0f);
}

}  // namespace
}  // namespace farm
