/*
 * Checks how the controller passes events to its sinks, when it sends session duration events and
 * what a level end sends. The dispatch tests build their controller with MakeRelay, whose sinks
 * write to one shared list, so order between sinks shows. The later tests use the fixture's sinks
 * over fake SDKs and read back what the events SDK received. Two counts matter there: one lives in
 * the controller and starts over with it, the other is stored in the save and outlives it. Tests
 * that run controllers in turn destroy each one and run a frame before making the next.
 */
#include "analytics/AnalyticsController.h"

#include <gtest/gtest.h>

#include <memory>

#include "AnalyticsFixture.h"
#include "hub/FarmManager.h"
#include "hub/ShopManager.h"
#include "platform/anim/Animator.h"
#include "shell/Character.h"
#include "shell/Save.h"
#include "shell/SceneHolder.h"

namespace farm {
namespace {

using testing::AnalyticsTest;
using testing::LogRecorder;
using testing::TextParameters;

// A sink that writes "<name>:<event>" to a shared list.
class RecordingSink : public AnalyticsEvents {
 public:
  bool ready = true;
  std::string label;
  // Must point at a list before the sink is initialized or sent an event, because both write
  // through it without a null check.
  std::vector<std::string>* log = nullptr;

  bool Ready() const override { return ready; }
  void Initialize() override { log->push_back(label + ":init"); }
  void LogEvent(const std::string& eventName, const AnalyticsParameters*) override {
    log->push_back(label + ":" + eventName);
  }
};

class ControllerTest : public AnalyticsTest {
 protected:
  // A controller on "Relay" with recording sinks, one per entry of `ready`, labelled A, B, ...
  AnalyticsController* MakeRelay(const std::vector<bool>& ready) {
    // The object starts inactive so that the sinks are in place before the controller wakes;
    // activating it below is what triggers their initialization.
    GameObject* root = Make("Relay", nullptr, false);
    auto* controller = root->AddComponent<AnalyticsController>();
    for (size_t i = 0; i < ready.size(); ++i) {
      auto* sink = root->AddComponent<RecordingSink>();
      sink->ready = ready[i];
      // The label comes from the position: entry 0 gives "A" and entry 2 gives "C".
      sink->label = std::string(1, static_cast<char>('A' + i));
      sink->log = &log_;
      controller->analyticsEvents.push_back(Handle<AnalyticsEvents>(sink));
    }
    root->SetActive(true);
    return controller;
  }
  std::vector<std::string> log_;
};

TEST_F(ControllerTest, CreationInitializesEverySinkInOrder) {
  // B is not ready, yet it must be initialized too: readiness filters events, not initialization.
  MakeRelay({true, false, true});
  EXPECT_EQ(log_, (std::vector<std::string>{"A:init", "B:init", "C:init"}));
}

TEST_F(ControllerTest, EventsReachOnlyReadySinksInOrderAndAreNotKeptForLater) {
  AnalyticsController* controller = MakeRelay({true, false, true});
  // Drops the three init entries so that the comparison sees events alone.
  log_.clear();
  controller->LogEvent("open_shop");
  EXPECT_EQ(log_, (std::vector<std::string>{"A:open_shop", "C:open_shop"}));

  // The downcast holds because MakeRelay puts nothing but recording sinks in the list; index 1 is
  // B.
  auto* late = static_cast<RecordingSink*>(controller->analyticsEvents[1].Get());
  late->ready = true;
  log_.clear();
  // If open_shop had been held back for B, it would turn up here next to load_inter and break the
  // exact match.
  controller->LogEvent("load_inter");
  EXPECT_EQ(log_, (std::vector<std::string>{"A:load_inter", "B:load_inter", "C:load_inter"}));
}

TEST_F(ControllerTest, WithNoSinkReadyOrSinksGoneNothingHappens) {
  AnalyticsController* controller = MakeRelay({false, false});
  // An empty handle takes the place of a sink that no longer exists; the controller has to skip it
  // without calling through it.
  controller->analyticsEvents.push_back(Handle<AnalyticsEvents>());
  log_.clear();
  controller->LogEvent("open_shop", {{"x", 1}});
  controller->LogEventSelectContent(ShopItemType::Carrot, "Rabbit");
  EXPECT_TRUE(log_.empty());
}

TEST_F(ControllerTest, IsTheInstanceAndASecondOneRemovesItself) {
  AnalyticsController* first = MakeRelay({true});
  EXPECT_EQ(&AnalyticsController::Instance(), first);
  log_.clear();
  // Kept inactive until its sink is attached. Otherwise the empty log below would prove nothing,
  // as there would have been no sink to initialize.
  GameObject* other = Make("Other", nullptr, false);
  auto* second = other->AddComponent<AnalyticsController>();
  auto* sink = other->AddComponent<RecordingSink>();
  sink->label = "X";
  sink->log = &log_;
  second->analyticsEvents.push_back(Handle<AnalyticsEvents>(sink));
  other->SetActive(true);
  // Gives a removal or an initialization that is put off to the next frame the chance to happen
  // before the checks.
  Frame();
  EXPECT_EQ(&AnalyticsController::Instance(), first);
  EXPECT_TRUE(log_.empty()) << "the second controller initialized its sinks";
}

TEST_F(ControllerTest, TheLevelEndFindsTheControllerInTheScene) {
  AnalyticsController* controller = MakeRelay({true});
  // The search is by interface, so the controller is cast to the same interface to compare like
  // pointers.
  EXPECT_EQ(scene().FindObjectOfType<ILevelEndAnalytics>(),
            static_cast<ILevelEndAnalytics*>(controller));
}

// --- session duration ---

TEST_F(AnalyticsTest, SessionDurationEventsFollowRealTime) {
  struct Case {
    const char* name;
    double minutes;
    bool gamePaused;  // game time stands still (a full-screen ad); real time goes on
    std::vector<std::string> expected;
  };
  // The 45 minute case also shows the gaps: nothing is sent at 25 minutes and nothing more after
  // 30.
  const std::vector<Case> cases = {
      {"just under five minutes", 4.99, false, {}},
      {"twelve minutes", 12, false, {"game_session_duration_5", "game_session_duration_10"}},
      {"half an hour and more",
       45,
       false,
       {"game_session_duration_5", "game_session_duration_10", "game_session_duration_15",
        "game_session_duration_20", "game_session_duration_30"}},
      {"game time paused", 6, true, {"game_session_duration_5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock and the recorded events are shared by all cases, so each case starts both afresh.
    Time::Reset();
    events_.Clear();
    MakeController(true, c.name);
    Time::SetPaused(c.gamePaused);
    // The fraction is cut off: 4.99 minutes is 299.4 seconds and gives 299 frames of one second,
    // just short of the first event.
    int seconds = static_cast<int>(c.minutes * 60);
    for (int i = 0; i < seconds; ++i) Frame(1.0);
    Time::SetPaused(false);
    std::vector<std::string> durations;
    for (auto& e : events_.Events()) {
      EXPECT_FALSE(e.withParameters) << e.name;
      durations.push_back(e.name);
    }
    EXPECT_EQ(durations, c.expected);
    // The old controller has to go before the next case, since a second one would remove itself
    // while the first is still the instance. The frame after it lets the destruction finish.
    platform::Destroy(scene().Find(c.name));
    Frame();
  }
}

TEST_F(AnalyticsTest, EachDurationIsSentAtItsMinute) {
  MakeController();
  // Runs 298 seconds, then three more to reach 301. The margin on both sides absorbs the extra
  // frame that MakeController runs.
  for (int i = 0; i < 5 * 60 - 2; ++i) Frame(1.0);
  EXPECT_TRUE(events_.Names().empty());
  Frames(3, 1.0);
  EXPECT_EQ(events_.Names(), (std::vector<std::string>{"game_session_duration_5"}));
  for (int i = 0; i < 5 * 60; ++i) Frame(1.0);
  EXPECT_EQ(events_.Names(),
            (std::vector<std::string>{"game_session_duration_5", "game_session_duration_10"}));
}

// --- level end ---

class LevelEndTest : public AnalyticsTest {
 protected:
  // The events of one level end, each as "name" or "name{content_type,item_id}".
  std::vector<std::string> LevelEnd(AnalyticsController* controller,
                                    ShopItemType type = ShopItemType::Carrot,
                                    const std::string& itemId = "RabbitAnimation") {
    // Clearing first limits the result to this one call. It also means that events_ still holds
    // the last level end's events after the call returns.
    events_.Clear();
    controller->LogEventSelectContent(type, itemId);
    std::vector<std::string> out;
    for (auto& e : events_.Events()) {
      std::string text = e.name;
      if (e.withParameters) {
        auto p = TextParameters(e);
        text += "{" + p["content_type"] + "," + p["item_id"] + "}";
        // Reading a missing key above adds it as empty text, so a missing parameter shows in the
        // text, while this count catches a surplus one.
        EXPECT_EQ(p.size(), 2u) << e.name;
      }
      out.push_back(text);
    }
    return out;
  }
  // Writes the record a Save reads when it loads, so call it before the save is first used. A
  // count of 3 gives {"selectContentUniqueCount":3,"showInterUniqueCount":0}.
  static void StoreUniqueCount(int count) {
    PrefStore::Instance().SetString("Save", R"({"selectContentUniqueCount":)" +
                                                std::to_string(count) +
                                                R"(,"showInterUniqueCount":0})");
  }
};

// Separates the two counts. The fifth level end triggers both extra events, the tenth only
// select_content_five, because the stored count stops at five while the run's count goes on.
TEST_F(LevelEndTest, ElevenLevelEndsOfAFreshInstall) {
  AnalyticsController* controller = MakeController();
  const std::string sc = "select_content{Carrot,RabbitAnimation}";
  const std::string five = "select_content_five{Carrot,RabbitAnimation}";
  const std::vector<std::vector<std::string>> expected = {
      {sc, "select_content_unique_one"},
      {sc, "select_content_unique_two"},
      {sc, "select_content_unique_three"},
      {sc, "select_content_unique_four"},
      {sc, five, "select_content_unique_five"},
      {sc},
      {sc},
      {sc},
      {sc},
      {sc, five},
      {sc},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(LevelEnd(controller), expected[i]) << "level end " << i + 1;
  }
  EXPECT_EQ(Save::Instance().SelectContentUniqueCount(), 5);
  // A second store opened on the same folder shows what was really written to disk, not what the
  // shared instance holds in memory.
  PrefStore reopened;
  ASSERT_TRUE(reopened.Open(data_.Path()));
  EXPECT_EQ(reopened.GetString("Save"),
            R"({"selectContentUniqueCount":5,"showInterUniqueCount":0})");
}

TEST_F(LevelEndTest, StoredCountDecidesTheUniqueEvent) {
  struct Case {
    const char* name;
    int stored;
    std::vector<std::string> expected;
    int after;
  };
  const std::string sc = "select_content{Fish,CatAnimation}";
  // A stored count from 0 to 4 sends the event for the next number and goes up by one: 3 sends
  // "four" and becomes 4. From 5 upwards, or below zero, nothing extra is sent and the number
  // stays as it was.
  const std::vector<Case> cases = {
      {"the fourth ever", 3, {sc, "select_content_unique_four"}, 4},
      {"the fifth ever", 4, {sc, "select_content_unique_five"}, 5},
      {"the sixth ever", 5, {sc}, 5},
      {"far later", 120, {sc}, 120},
      {"a negative stored count", -1, {sc}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new run: a fresh save reads the stored record.
    if (Save* old = Save::InstanceIfAny()) platform::Destroy(&old->Owner());
    // Lets the old save finish going away before the new record is written, so that the next Save
    // loads the new count.
    Frame();
    StoreUniqueCount(c.stored);
    // A new controller per case keeps the run's count at one, so select_content_five stays out of
    // the expected lists.
    AnalyticsController* controller = MakeController(true, c.name);
    EXPECT_EQ(LevelEnd(controller, ShopItemType::Fish, "CatAnimation"), c.expected);
    EXPECT_EQ(Save::Instance().SelectContentUniqueCount(), c.after);
    platform::Destroy(&controller->Owner());
    Frame();
  }
}

TEST_F(LevelEndTest, ParametersNameTheMiniGameAndTheCharacter) {
  struct Case {
    ShopItemType type;
    const char* itemId;
    const char* contentType;
  };
  // With five already stored no unique event is sent, which leaves select_content alone until the
  // fifth call adds its extra event.
  StoreUniqueCount(5);
  AnalyticsController* controller = MakeController();
  for (const Case& c : std::vector<Case>{{ShopItemType::Carrot, "Rabbit", "Carrot"},
                                         {ShopItemType::Apple, "Hedgehog", "Apple"},
                                         {ShopItemType::Fish, "Cat", "Fish"},
                                         {ShopItemType::Eggs, "Fox", "Eggs"},
                                         {ShopItemType::Wool, "Sheepdog", "Wool"}}) {
    auto events = LevelEnd(controller, c.type, c.itemId);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], std::string("select_content{") + c.contentType + "," + c.itemId + "}");
  }
  // The fifth level end's extra event carries the fifth's parameters.
  EXPECT_EQ(events_.Names(), (std::vector<std::string>{"select_content", "select_content_five"}));
  // Index 1 is the extra event. LevelEnd clears the list on each call, so both entries belong to
  // the Wool level end.
  auto five = events_.Events()[1];
  EXPECT_EQ(TextParameters(five), (std::map<std::string, std::string>{{"content_type", "Wool"},
                                                                      {"item_id", "Sheepdog"}}));
}

TEST_F(LevelEndTest, TheFiveCounterStartsAgainWithEachRun) {
  StoreUniqueCount(5);
  AnalyticsController* run1 = MakeController(true, "Run1");
  // Three here and four in the second run make seven. A count carried over would reach five at the
  // second run's second level end and fail the size check there.
  for (int i = 0; i < 3; ++i) LevelEnd(run1);
  EXPECT_EQ(run1->SelectedCount(), 3);
  platform::Destroy(&run1->Owner());
  Frame();

  AnalyticsController* run2 = MakeController(true, "Run2");
  EXPECT_EQ(run2->SelectedCount(), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(LevelEnd(run2).size(), 1u) << "level end " << i + 1 << " of the second run";
  }
  EXPECT_EQ(LevelEnd(run2).size(), 2u) << "the fifth of the second run";
}

// Without arguments, the controller takes the type and the character from the scene holder. The
// item id is the name of the animator's object, or of the character's own object when it has no
// animator.
TEST_F(LevelEndTest, TheSceneHoldersCurrentMiniGameNamesTheContent) {
  AnalyticsController* controller = MakeController();
  // Stays inactive until both managers and the shop's parent are set, because the holder uses them
  // as it wakes.
  GameObject* holderObject = Make("SceneHolder", nullptr, false);
  SceneHolder* holder = holderObject->AddComponent<SceneHolder>();
  // What the holder wakes with: the balance's farm and a closed shop.
  holder->FarmManager = Make("Farm")->AddComponent<FarmManager>();
  holder->ShopManager = Make("Shop")->AddComponent<ShopManager>();
  holder->ShopManager->Parent = &Make("ShopParent", nullptr, false)->GetTransform();
  holderObject->SetActive(true);
  ASSERT_EQ(SceneHolder::Instance(), holder);

  struct Case {
    const char* name;
    ShopItemType type;
    bool withAnimator;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"with an animation object", ShopItemType::Apple, true,
            "select_content{Apple,HedgehogAnimation}"},
           {"without an animator", ShopItemType::Honey, false, "select_content{Honey,Bear}"}}) {
    SCOPED_TRACE(c.name);
    GameObject* root = Make(std::string("MiniGame ") + c.name);
    GameObject* characterObject = Make(c.withAnimator ? "Hedgehog" : "Bear");
    auto* character = characterObject->AddComponent<farm::Character>();
    if (c.withAnimator) {
      // The child's name differs from its parent's, so the result tells which of the two objects
      // was used.
      GameObject* animation = Make("HedgehogAnimation", characterObject);
      character->CharacterAnimator = Handle<Animator>(animation->AddComponent<Animator>());
    }
    SceneHolderItem item;
    item.type = c.type;
    item.scene = Handle<GameObject>(root);
    item.character = Handle<farm::Character>(character);
    holder->SetCurrentScene(item);
    events_.Clear();
    controller->LogEventSelectContent();
    ASSERT_FALSE(events_.Events().empty());
    // Only the first event is compared; the save starts at zero here, so a unique event follows
    // it.
    auto first = events_.Events()[0];
    auto p = TextParameters(first);
    EXPECT_EQ(first.name + "{" + p["content_type"] + "," + p["item_id"] + "}", c.expected);
  }
}

// No scene holder exists in this test. The call must warn, send nothing and leave the stored count
// untouched, so that the first real level end still counts as number one.
TEST_F(LevelEndTest, WithoutACurrentMiniGameNothingIsSent) {
  AnalyticsController* controller = MakeController();
  LogRecorder log;
  events_.Clear();
  controller->LogEventSelectContent();
  EXPECT_TRUE(events_.Names().empty());
  EXPECT_TRUE(log.Has("no current mini-game", LogLevel::Warning));
  EXPECT_EQ(Save::Instance().SelectContentUniqueCount(), 0);
}

}  // namespace
}  // namespace farm
