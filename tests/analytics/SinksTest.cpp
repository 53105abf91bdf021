/*
 * Checks the two sinks behind the controller against fake SDKs. The events sink starts a
 * dependency check on its first frame and takes events only once that check has succeeded; the
 * tests choose the answer and its moment through Complete. The attribution sink sends no events:
 * it connects at the start and again on each return from the background, unless a setting or an
 * empty key prevents it. Settings are loaded before MakeController, because the sinks act on them
 * while it runs.
 */
#include <gtest/gtest.h>

#include "AnalyticsFixture.h"

namespace farm {
namespace {

using testing::AnalyticsTest;
using testing::kAttributionKey;
using testing::LogRecorder;
using testing::TextParameters;

// --- events sink ---

TEST_F(AnalyticsTest, EventsSinkIsReadyOnlyAfterTheCheckSucceeds) {
  // Passing false leaves the check unanswered, so the test can look at the sink while it is still
  // waiting.
  AnalyticsController* controller = MakeController(false);
  ASSERT_TRUE(events_.CheckStarted());
  EXPECT_EQ(events_.options.projectId, "p");
  EXPECT_EQ(events_.options.appId, "a");
  EXPECT_EQ(events_.options.apiKey, "k");
  EXPECT_FALSE(eventsSink_->Ready());
  controller->LogEvent("open_shop");
  events_.Complete(DependencyStatus::Available);
  // No frame runs after the answer, so readiness must not depend on one.
  EXPECT_TRUE(eventsSink_->Ready());
  EXPECT_TRUE(events_.Names().empty()) << "an event from before the check was kept";
  controller->LogEvent("load_inter");
  EXPECT_EQ(events_.Names(), (std::vector<std::string>{"load_inter"}));
}

// The events SDK hears who the users are before it is configured or checked.
TEST_F(AnalyticsTest, TheEventsSdkIsToldTheAudienceFirst) {
  struct Case {
    const char* name;
    const char* settings;
    Audience expected;
  };
  // Empty settings must equal a default Audience. The second case turns both flags off and leaves
  // the rating at G.
  const Case cases[] = {
      {"Defaults", "{}", {}},
      {"NotForChildren",
       R"({"childDirected": false, "underAgeOfConsent": false})",
       {false, false, AdContentRating::G}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSettings(R"({"events": {"projectId": "p", "appId": "a", "apiKey": "k"}})",
                 {{"audience", c.settings}});
    // The list of set-up calls grows across cases and Clear leaves it alone, so it is emptied here
    // to compare one controller's calls.
    events_.calls.clear();
    AnalyticsController* controller = MakeController(false, c.name);
    EXPECT_EQ(events_.calls,
              (std::vector<std::string>{"SetAudience", "Configure", "CheckAndFixDependencies"}));
    // The recorded audience is optional; if the SDK had not been told one, it would be empty and
    // differ from any expected value.
    EXPECT_EQ(events_.audience, c.expected);
    events_.Complete(DependencyStatus::Available);
    platform::Destroy(&controller->Owner());
    Frame();
  }
}

TEST_F(AnalyticsTest, AFailedCheckIsLoggedAndLeavesTheSinkOff) {
  for (auto status : {DependencyStatus::UnavailableMissing, DependencyStatus::UnavailableOther}) {
    // The status name serves as the controller's object name and as the end of the expected error
    // message.
    std::string name = DependencyStatusName(status);
    SCOPED_TRACE(name);
    // A recorder for each case, so that the count of one below covers this status alone.
    LogRecorder log;
    AnalyticsController* controller = MakeController(false, name);
    events_.Complete(status);
    EXPECT_FALSE(eventsSink_->Ready());
    EXPECT_EQ(
        log.Find("Could not resolve all analytics dependencies: " + name, LogLevel::Error).size(),
        1u);
    controller->LogEvent("open_shop");
    EXPECT_TRUE(events_.Names().empty());
    platform::Destroy(&controller->Owner());
    Frame();
  }
}

TEST_F(AnalyticsTest, TheCheckMayAnswerAfterTheSinkIsGone) {
  AnalyticsController* controller = MakeController(false);
  platform::Destroy(&controller->Owner());
  // Finishes the destruction while the fake SDK still holds the callback, which is the situation
  // under test.
  Frame();
  events_.Complete(DependencyStatus::Available);  // must not touch the destroyed sink
  // There is no value to compare: the test passes by getting here after the late answer.
  SUCCEED();
}

TEST_F(AnalyticsTest, EventsSinkSendsValuesAsText) {
  struct Case {
    const char* name;
    AnalyticsValue value;
    std::string text;
  };
  // Pins the text form of each type: true becomes "true", 0.25 has no trailing zeros, and an empty
  // string is still sent as a parameter.
  const std::vector<Case> cases = {
      {"int", 2, "2"},
      {"negative int", -7, "-7"},
      {"double", 0.25, "0.25"},
      {"bool", true, "true"},
      {"string", std::string("Fence"), "Fence"},
      {"empty string", std::string(), ""},
  };
  AnalyticsController* controller = MakeController();
  // Covers the whole loop, so the six probe events must leave exactly six log lines.
  LogRecorder log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.Clear();
    controller->LogEvent("probe", {{"v", c.value}});
    auto logged = events_.Events();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].withParameters);
    EXPECT_EQ(TextParameters(logged[0]), (std::map<std::string, std::string>{{"v", c.text}}));
  }
  events_.Clear();
  controller->LogEvent("open_shop");
  ASSERT_EQ(events_.Events().size(), 1u);
  // An event without parameters has to go through the SDK's call that takes a name only, not
  // through the other one with an empty list.
  EXPECT_FALSE(events_.Events()[0].withParameters);
  EXPECT_TRUE(log.Has("Analytics event open_shop"));
  EXPECT_EQ(log.Find("Analytics event probe").size(), cases.size());
}

// --- attribution sink ---

TEST_F(AnalyticsTest, AttributionConnectsAtStartAndOnEveryReturnFromTheBackground) {
  MakeController();
  EXPECT_TRUE(attributionSink_->Ready());
  // The fake notes the key at each lookup, so one entry means one lookup so far.
  EXPECT_EQ(attribution_.keys, (std::vector<std::string>{kAttributionKey}));
  EXPECT_EQ(attribution_.clients[kAttributionKey].store, AppStoreType::Android);
  EXPECT_EQ(attribution_.Connects(), 1);

  // Only the end of a pause connects. Counting the start, the total goes 1, 1, 2 and then 3 after
  // the second full pause.
  scene().SendApplicationPause(true);
  EXPECT_EQ(attribution_.Connects(), 1) << "going to the background connects";
  scene().SendApplicationPause(false);
  EXPECT_EQ(attribution_.Connects(), 2);
  scene().SendApplicationPause(true);
  scene().SendApplicationPause(false);
  EXPECT_EQ(attribution_.Connects(), 3);
}

TEST_F(AnalyticsTest, EveryAttributionConnectIsToldTheAudienceFirst) {
  LoadSettings(std::string(R"({"attribution": {"apiKey": ")") + kAttributionKey + R"("}})",
               {{"audience", R"({"maxAdContentRating": "PG"})"}});
  MakeController();
  scene().SendApplicationPause(true);
  scene().SendApplicationPause(false);
  // Only the rating was set, so both flags keep their default of true.
  const Audience expected{true, true, AdContentRating::PG};
  const auto& seen = attribution_.clients[kAttributionKey].audienceAtConnect;
  // One entry for the start and one for the return. Each holds what the client knew at that
  // moment, so telling it after connecting would show.
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& audience : seen) EXPECT_EQ(audience, expected);
  EXPECT_FALSE(expected.AdvertisingIdAllowed());
}

TEST_F(AnalyticsTest, ASettingStopsEveryAttributionConnect) {
  LoadSettings(std::string(R"({"attribution": {"apiKey": ")") + kAttributionKey +
               R"(", "connect": false}})");
  // Made before the controller, because the message may already be logged while the sink starts.
  LogRecorder log;
  MakeController();
  scene().SendApplicationPause(true);
  scene().SendApplicationPause(false);
  EXPECT_EQ(attribution_.Connects(), 0);
  // The client is not even looked up, although a key is set.
  EXPECT_TRUE(attribution_.keys.empty());
  EXPECT_TRUE(attributionSink_->Ready()) << "it still takes part, sending nothing";
  // Logged once, although both the start and the return from the background would have connected.
  EXPECT_EQ(log.Find("attribution connects are off").size(), 1u);
}

TEST_F(AnalyticsTest, AttributionTakesNoEvents) {
  // The events sink is left waiting for its check, so neither sink may pass these events on.
  AnalyticsController* controller = MakeController(false);
  controller->LogEvent("open_shop");
  controller->LogEventSelectContent(ShopItemType::Carrot, "Rabbit");
  // This is the connect from the start; neither the plain event nor the level end adds another.
  EXPECT_EQ(attribution_.Connects(), 1);
  EXPECT_TRUE(events_.Names().empty());
}

TEST_F(AnalyticsTest, AttributionWithoutAKeyWarnsOnceAndDoesNotConnect) {
  LoadSettings(R"({"attribution": {"apiKey": ""}})");
  LogRecorder log;
  MakeController();
  scene().SendApplicationPause(true);
  scene().SendApplicationPause(false);
  EXPECT_EQ(attribution_.Connects(), 0);
  EXPECT_TRUE(attribution_.keys.empty());
  // The start and the return both find the key empty, but the warning must not repeat.
  EXPECT_EQ(log.Find("analytics.attribution.apiKey is not set", LogLevel::Warning).size(), 1u);
}

}  // namespace
}  // namespace farm
