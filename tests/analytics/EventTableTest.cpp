// Every event the game sends, through the controller, its sinks and the desktop events SDK into
// analytics.jsonl, as the game's senders send them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AnalyticsFixture.h"
#include "platform/core/SceneLoader.h"
#include "platform/sdk/analytics/LocalAnalytics.h"
#include "shell/SharedTypes.h"

namespace farm {
namespace {

using testing::AnalyticsTest;
using json = nlohmann::json;

// Runs the same controller and sinks as the other tests, but lets the desktop events SDK write a
// file and compares its rows. The fixture's constructor has already installed the fakes, so this
// one only replaces the events SDK.
class EventTableTest : public AnalyticsTest {
 protected:
  EventTableTest() {
    EventsSdk::SetInstance(nullptr);  // the desktop stand-in
    // Starts each test with no rows, which matches seen_ starting at zero. Removing a file that
    // does not exist is not an error.
    std::filesystem::remove(data_.Path() + "/analytics.jsonl");
  }

  AnalyticsController* MakeLocalController() {
    // Passing false matters: the fake SDK is no longer installed, so asking it to complete a check
    // would fail for want of a pending one.
    AnalyticsController* controller = MakeController(false);
    // The check finishes in the background, so wait for it before sending; events sent earlier
    // would be dropped. The reference cast throws if another SDK is installed.
    dynamic_cast<LocalEventsSdk&>(EventsSdk::Instance()).WaitForChecks();
    EXPECT_TRUE(eventsSink_->Ready());
    return controller;
  }

  // The lines written since the last call, each as {"name", "parameters"}; every line must
  // hold exactly name, parameters and a numeric time.
  std::vector<json> NewLines() {
    // Reads the whole file on each call. If no event has been written yet the file may be missing,
    // and the result is then empty.
    std::ifstream in(data_.Path() + "/analytics.jsonl");
    std::vector<json> all;
    for (std::string line; std::getline(in, line);) {
      json j = json::parse(line);
      EXPECT_EQ(j.size(), 3u) << line;
      // Looking up a missing key in a non-const object adds it as null, so a line without a time
      // fails here too.
      EXPECT_TRUE(j["time"].is_number()) << line;
      // The time is left out because it differs from run to run and could not be compared with a
      // fixed row.
      all.push_back({{"name", j["name"]}, {"parameters", j["parameters"]}});
    }
    // Skips the rows returned before: after a first call that found two rows, the next one starts
    // at the third.
    std::vector<json> out(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return out;
  }
  // The default is an empty object, not null, because an event without parameters is written with
  // "parameters" as {}.
  static json Row(const std::string& name, json parameters = json::object()) {
    return {{"name", name}, {"parameters", std::move(parameters)}};
  }

  size_t seen_ = 0;
};

TEST_F(EventTableTest, LevelEndRows) {
  AnalyticsController* controller = MakeLocalController();
  const json carrot = {{"content_type", "Carrot"}, {"item_id", "RabbitAnimation"}};

  controller->LogEventSelectContent(ShopItemType::Carrot, "RabbitAnimation");
  EXPECT_EQ(NewLines(),
            (std::vector<json>{Row("select_content", carrot), Row("select_content_unique_one")}))
      << "the first level end ever";

  for (int i = 2; i <= 4; ++i)
    controller->LogEventSelectContent(ShopItemType::Carrot, "RabbitAnimation");
  // Reads and discards the rows of level ends two to four, so that the next call returns only
  // those of the fifth.
  NewLines();
  controller->LogEventSelectContent(ShopItemType::Carrot, "RabbitAnimation");
  EXPECT_EQ(NewLines(),
            (std::vector<json>{Row("select_content", carrot), Row("select_content_five", carrot),
                               Row("select_content_unique_five")}))
      << "the fifth of the run (and ever)";

  const json fish = {{"content_type", "Fish"}, {"item_id", "CatAnimation"}};
  // The other mini-game shows that the parameters come from this call and not from the previous
  // level ends.
  controller->LogEventSelectContent(ShopItemType::Fish, "CatAnimation");
  EXPECT_EQ(NewLines(), (std::vector<json>{Row("select_content", fish)})) << "the sixth ever";
}

TEST_F(EventTableTest, SessionDurationRows) {
  MakeLocalController();
  // Runs 1860 seconds, one minute beyond the last event at 30 minutes.
  for (int i = 0; i < 31 * 60; ++i) Frame(1.0);
  EXPECT_EQ(NewLines(),
            (std::vector<json>{Row("game_session_duration_5"), Row("game_session_duration_10"),
                               Row("game_session_duration_15"), Row("game_session_duration_20"),
                               Row("game_session_duration_30")}));
}

TEST_F(EventTableTest, RowsOfTheHubShopAndAds) {
  AnalyticsController* controller = MakeLocalController();
  // The hub opens its store mode; the shop chooses decorations (again too); the ads provider
  // requests an interstitial.
  controller->LogEvent("open_shop");
  // The name is built from the item and the chosen index, here "Fence_2". It is sent twice on
  // purpose: both rows must appear, as repeats are not merged.
  controller->LogEvent(FarmItemName(FarmItemType::Fence) + "_" + std::to_string(2));
  controller->LogEvent(FarmItemName(FarmItemType::Fence) + "_" + std::to_string(2));
  controller->LogEvent(FarmItemName(FarmItemType::House) + "_" + std::to_string(0));
  controller->LogEvent("load_inter");
  // A paid impression goes straight to the events SDK, with its value as a number.
  EventsSdk::Instance().LogEvent("ad_impression", {{"ad_platform", std::string("mediation")},
                                                   {"ad_source", std::string("test_network")},
                                                   {"ad_unit_name", std::string("Interstitial")},
                                                   {"ad_format", std::string("interstitial")},
                                                   {"currency", std::string("USD")},
                                                   {"value", 0.0042}});
  // The impression's value is compared as the number 0.0042. It bypasses the controller's sinks,
  // which would have turned it into text.
  EXPECT_EQ(NewLines(), (std::vector<json>{Row("open_shop"), Row("Fence_2"), Row("Fence_2"),
                                           Row("House_0"), Row("load_inter"),
                                           Row("ad_impression", {{"ad_platform", "mediation"},
                                                                 {"ad_source", "test_network"},
                                                                 {"ad_unit_name", "Interstitial"},
                                                                 {"ad_format", "interstitial"},
                                                                 {"currency", "USD"},
                                                                 {"value", 0.0042}})}));
}

TEST_F(EventTableTest, TheSceneFileWiresTheControllerToBothSinks) {
  const char* assets = std::getenv("FARM_ASSETS");
  // Stops before the path is built, since making a string from a null pointer is undefined.
  ASSERT_NE(assets, nullptr);
  std::ifstream in(std::string(assets) + "/scenes/analytics/analytics.json");
  ASSERT_TRUE(in) << "scenes/analytics/analytics.json is not in the built assets";
  std::stringstream text;
  text << in.rdbuf();
  // A scene apart from the fixture's live one; the test only inspects how the loaded objects are
  // connected.
  Scene loaded;
  std::vector<LoadError> errors;
  ASSERT_TRUE(SceneLoader::LoadText(loaded, text.str(), "analytics.json", errors))
      << SceneLoader::FormatErrors(errors);
  GameObject* root = loaded.Find("Analytics");
  ASSERT_NE(root, nullptr);
  auto* controller = root->GetComponent<AnalyticsController>();
  ASSERT_NE(controller, nullptr);
  // Must stop the test on a mismatch, because the next checks index both entries. The order is the
  // fixture's: events sink first, attribution second.
  ASSERT_EQ(controller->analyticsEvents.size(), 2u);
  EXPECT_NE(dynamic_cast<FirebaseController*>(controller->analyticsEvents[0].Get()), nullptr);
  EXPECT_NE(dynamic_cast<TenjinAnalytics*>(controller->analyticsEvents[1].Get()), nullptr);
}

}  // namespace
}  // namespace farm
