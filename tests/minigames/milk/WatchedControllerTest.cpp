/*
 * Runs CheckWatchedController over animator controllers and checks the fault texts it returns. The
 * first two tests parse small controllers from JSON held in the test, join the faults into one
 * string and search that for an expected phrase. The last test loads the game's own controller
 * files and turns whatever fault comes back into a test failure.
 */
#include "minigames/milk/WatchedController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/AssetFile.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/SpriteAtlas.h"
#include "support/CaseNames.h"

namespace farm {
namespace {

using platform::AnimatorController;

// A load error is recorded without stopping the test, so callers assert that the pointer is not
// null before they use it. The file name given here is the one the fault texts are later searched
// for.
std::shared_ptr<AnimatorController> Parse(const std::string& text) {
  std::vector<platform::LoadError> errors;
  auto c = platform::ParseController(text, "cow.json", errors);
  EXPECT_TRUE(errors.empty());
  return c;
}

// The states and transitions are JSON arrays pasted unquoted into the controller text, so they
// have to be valid JSON by themselves. The fault is a phrase from the message, not the whole of
// it.
struct ControllerCase {
  const char* name;
  const char* states;
  const char* transitions;
  const char* fault;  // empty: none
};

class WatchedControllerTest : public ::testing::TestWithParam<ControllerCase> {};

TEST_P(WatchedControllerTest, FindsWhatWouldEndAWatchAtOnceOrNever) {
  const ControllerCase& c = GetParam();
  auto controller = Parse(std::string(R"({"parameters": {"IsEat": "trigger", "IsHay": "bool"},
      "states": )") + c.states +
                          R"(, "transitions": )" + c.transitions + "}");
  ASSERT_NE(controller, nullptr);
  // IsEat is the watched trigger, no further triggers are asked for, and IsHay is expected as a
  // bool, which matches the parameters declared above.
  auto faults = CheckWatchedController(*controller, {{"IsEat"}}, {}, {"IsHay"});
  std::string all;
  for (auto& f : faults) all += f + "\n";
  // A case without a fault allows no message at all. A case with one asks just that its phrase is
  // present, so further faults beside it do not fail the case.
  if (std::string(c.fault).empty()) {
    EXPECT_TRUE(faults.empty()) << all;
  } else {
    EXPECT_NE(all.find(c.fault), std::string::npos) << all;
    EXPECT_NE(all.find("cow.json"), std::string::npos) << "names the file";
  }
}

// Idle rests because of its tag, and it comes first, which makes it the default state. Eat has no
// resting tag, so a watch on it has something to wait for.
constexpr const char* kStates =
    R"([{"name": "Idle", "tag": "Idle"}, {"name": "Eat", "clip": {"length": 1, "tracks": {}}}])";

// Sound is the pattern to compare with: CrossFade adds a duration of 0.2 to it, NoWayBack drops
// the transition from Eat to Idle, and TriggerUnused drops the one that IsEat sets off.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatchedControllerTest,
    ::testing::Values(
        ControllerCase{"Sound", kStates,
                       R"([{"from": "any", "to": "Eat", "conditions": ["IsEat"]},
                           {"from": "Eat", "to": "Idle", "exitTime": 1}])",
                       ""},
        ControllerCase{"CrossFade", kStates,
                       R"([{"from": "any", "to": "Eat", "conditions": ["IsEat"], "duration": 0.2},
                           {"from": "Eat", "to": "Idle", "exitTime": 1}])",
                       "is not instant"},
        ControllerCase{"TriggerToARestingState",
                       R"([{"name": "Idle", "tag": "Idle"}, {"name": "Eat", "tag": "Idle"}])",
                       R"([{"from": "any", "to": "Eat", "conditions": ["IsEat"]}])",
                       "a resting state: its watch would end at once"},
        ControllerCase{"NoWayBack", kStates,
                       R"([{"from": "any", "to": "Eat", "conditions": ["IsEat"]}])",
                       "never gets back to a resting state"},
        ControllerCase{"DefaultNotResting",
                       R"([{"name": "Start"}, {"name": "Idle", "tag": "Idle"}, {"name": "Eat"}])",
                       R"([{"from": "any", "to": "Eat", "conditions": ["IsEat"]},
                           {"from": "Eat", "to": "Idle", "exitTime": 1}])",
                       "the default state is not a resting state"},
        ControllerCase{"TriggerUnused", kStates,
                       R"([{"from": "Eat", "to": "Idle", "exitTime": 1}])",
                       "no transition on trigger 'IsEat'"}),
    [](const auto& info) { return std::string(info.param.name); });

// IsEat is declared with the wrong type and IsWalk is not declared at all. One call has to report
// both, so the check may not stop at its first finding.
TEST(WatchedControllerParametersTest, AMissingOrMistypedParameterIsNamed) {
  auto controller = Parse(R"({"parameters": {"IsEat": "bool"},
      "states": [{"name": "Idle", "tag": "Idle"}]})");
  ASSERT_NE(controller, nullptr);
  auto faults = CheckWatchedController(*controller, {{"IsEat"}}, {"IsWalk"}, {});
  std::string all;
  for (auto& f : faults) all += f + "\n";
  EXPECT_NE(all.find("parameter 'IsEat' is not a trigger"), std::string::npos) << all;
  EXPECT_NE(all.find("no trigger parameter 'IsWalk'"), std::string::npos) << all;
}

struct GameControllerCase {
  const char* name;
  const char* file;
  std::vector<WatchedTrigger> watched;
  std::vector<std::string> triggers, bools;
};

class GameControllerTest : public ::testing::TestWithParam<GameControllerCase> {};

TEST_P(GameControllerTest, TheGamesControllersPass) {
  const GameControllerCase& c = GetParam();
  if (const char* assets = std::getenv("FARM_ASSETS")) platform::SetAssetRoot(assets);
  std::string error;
  ASSERT_TRUE(platform::SpriteAtlas::Instance().Load("sprites.json", error)) << error;
  std::vector<platform::LoadError> errors;
  auto controller = platform::AnimationLibrary::Controller(c.file, errors);
  ASSERT_NE(controller, nullptr) << platform::SceneLoader::FormatErrors(errors);
  auto faults = CheckWatchedController(*controller, c.watched, c.triggers, c.bools);
  // One failure per fault shows them all in a single run.
  for (auto& f : faults) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameControllerTest,
    ::testing::Values(
        GameControllerCase{
            "Cow", "anim/milk/cow.json", {{"IsEat"}, {"IsFillCan"}}, {"IsWalk"}, {"IsHay"}},
        GameControllerCase{"Bottle", "anim/milk/bottle.json", {{"IsFill"}}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
