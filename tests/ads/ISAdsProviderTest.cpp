/*
 * Tests how ISAdsProvider starts the two ad SDKs, chooses among its banners and keeps an
 * interstitial loaded. Requests enter through the plugin and SDK events through banners and
 * mediation, while the provider's own fields show which banner it considers in use. A banner's
 * position in the list is its priority, with the highest one preferred. After MakePlugin and one
 * frame the SDKs are started but not yet ready, so tests of that phase complete them by hand; the
 * rest use MakeReadyPlugin.
 */
#include "ads/ISAdsProvider.h"

#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/RecreateTimer.h"

namespace farm {
namespace {

using testing::AdsTest;
using testing::kHigh;
using testing::kLow;
using testing::kMedium;
using testing::LogRecorder;
using Status = BannerAdView::BannerStatus;

class ISAdsProviderTest : public AdsTest {
 protected:
  // The cast is unchecked, so call this only while the plugin holds a provider, that is after its
  // first frame.
  ISAdsProvider& Provider() { return *static_cast<ISAdsProvider*>(plugin->adsProvider.get()); }
  // Valid only once the banner SDK is ready, because the list is an empty optional before that and
  // again after Disable.
  BannerAdView& View(int priority) { return *(*Provider().bannerAdViews)[priority]; }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void Load(const char* id) {
    ASSERT_NE(banners.View(id), nullptr) << id;
    banners.View(id)->Load();
  }
};

// Ordered by priority, so kIds[p] is the unit id of View(p).
const char* const kIds[] = {kLow, kMedium, kHigh};

// --- audience ---

// Both networks hear who the ads are for before they start (child-directed by default).
TEST_F(ISAdsProviderTest, BothNetworksAreToldTheAudienceBeforeTheyStart) {
  struct Case {
    const char* name;
    const char* settings;
    platform::Audience expected;
  };
  // An empty expected value is the default audience, which the shipped settings spell out. The
  // last case omits underAgeOfConsent and still expects true, so a missing key keeps its default
  // while the others change.
  const Case cases[] = {
      {"Defaults", "{}", {}},
      {"Shipped",
       R"({"childDirected": true, "underAgeOfConsent": true, "maxAdContentRating": "G"})",
       {}},
      {"NotForChildren",
       R"({"childDirected": false, "maxAdContentRating": "PG"})",
       {false, true, platform::AdContentRating::PG}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the SDKs would not start in the second round; the counters are cleared below
    // for the same reason, as each round expects exactly one start.
    InitializationCheck::ResetForTests();
    LoadSettings({{"audience", c.settings}});
    mediation.InitKeys.clear();
    banners.Initializations = 0;
    MakePlugin();
    Frame();
    ASSERT_EQ(mediation.InitKeys.size(), 1u);
    ASSERT_EQ(banners.Initializations, 1);
    EXPECT_EQ(mediation.Audience, c.expected);
    EXPECT_EQ(banners.Audience, c.expected);
    // Counts starts that came before the audience was given, so it catches a wrong order that
    // comparing the final values would miss.
    EXPECT_EQ(mediation.InitsBeforeAudience, 0u) << "told after it started";
    EXPECT_EQ(banners.InitializationsBeforeAudience, 0) << "told after it started";
    platform::Destroy(plugin->GetGameObject());
    Frame();
  }
}

// --- banners ---

TEST_F(ISAdsProviderTest, BannerViewsAreMadeLowToHighOnceTheBannerSdkIsReady) {
  MakePlugin();
  Frame();
  // Starting the SDK is not enough: the views are created when it reports that it is ready.
  EXPECT_FALSE(Provider().bannerAdViews.has_value());
  plugin->ShowBannerAd();  // nothing before the views exist
  banners.CompleteInitialization();
  ASSERT_TRUE(Provider().bannerAdViews.has_value());
  ASSERT_EQ(Provider().bannerAdViews->size(), 3u);
  EXPECT_EQ(banners.Created, (std::vector<std::string>{kLow, kMedium, kHigh}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(View(i).Priority, i);
    EXPECT_EQ(View(i).Status, Status::Loading);
    EXPECT_EQ(banners.View(kIds[i])->LoadRequests, 1);
  }
  EXPECT_EQ(Provider().currentBannerPriority, ISAdsProvider::NONE_BANNER_PRIORITY);
  EXPECT_TRUE(InitializationCheck::AdMobInit);
}

struct PriorityCase {
  const char* name;
  // Priorities in the order in which their banners finish loading; those not listed stay in
  // Loading.
  std::vector<int> loadOrder;
  int inUse;
};

class BannerPriorityTest : public ISAdsProviderTest,
                           public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(BannerPriorityTest, OnlyTheBestLoadedBannerShows) {
  MakeReadyPlugin();
  for (int p : GetParam().loadOrder) Load(kIds[p]);
  EXPECT_EQ(Provider().currentBannerPriority, GetParam().inUse);
  EXPECT_EQ(banners.ShownIds(), std::vector<std::string>{kIds[GetParam().inUse]});
  EXPECT_EQ(View(GetParam().inUse).Status, Status::Show);
  for (int p : GetParam().loadOrder) {
    if (p != GetParam().inUse) {
      // Loaded after the better one: still Loaded; replaced by it: Hide.
      EXPECT_TRUE(View(p).Status == Status::Loaded || View(p).Status == Status::Hide) << p;
    }
  }
}

// In LowThenHigh, banner 0 shows first and is hidden when 2 arrives. In HighThenLow, 2 is already
// showing, so 0 stays loaded and unseen. LowMediumHigh replaces the banner twice.
INSTANTIATE_TEST_SUITE_P(LoadOrders, BannerPriorityTest,
                         ::testing::Values(PriorityCase{"LowAlone", {0}, 0},
                                           PriorityCase{"LowThenHigh", {0, 2}, 2},
                                           PriorityCase{"HighThenLow", {2, 0}, 2},
                                           PriorityCase{"LowMediumHigh", {0, 1, 2}, 2},
                                           PriorityCase{"MediumThenLow", {1, 0}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ISAdsProviderTest, ALoadedBannerIsHiddenBeforeItReportsLoaded) {
  MakeReadyPlugin();
  std::vector<Status> seen;
  // Replaces the provider's own listener, so nothing reacts to Loaded and the banner stays hidden.
  View(1).onBannerAdViewStatusChangedListener = [&](BannerAdView& v) { seen.push_back(v.Status); };
  Load(kMedium);
  EXPECT_EQ(seen, (std::vector<Status>{Status::Hide, Status::Loaded}));
  EXPECT_FALSE(banners.View(kMedium)->Shown);
}

TEST_F(ISAdsProviderTest, HideThenShowShowsTheSameBannerWithoutReloading) {
  MakeReadyPlugin();
  Load(kMedium);
  plugin->HideBannerAd();
  EXPECT_TRUE(banners.ShownIds().empty());
  // Hiding leaves the priority in place, which lets the next show bring back the same banner
  // without a new load.
  EXPECT_EQ(Provider().currentBannerPriority, 1) << "still in use";
  plugin->ShowBannerAd();
  EXPECT_EQ(banners.ShownIds(), std::vector<std::string>{kMedium});
  EXPECT_EQ(banners.CreatedCount(kMedium), 1);
  EXPECT_EQ(banners.View(kMedium)->LoadRequests, 1);
}

TEST_F(ISAdsProviderTest, ABetterBannerReplacesAHiddenOne) {
  MakeReadyPlugin();
  Load(kLow);
  plugin->HideBannerAd();
  // The earlier hide does not hold back a better banner: it shows as soon as it has loaded.
  Load(kHigh);
  EXPECT_EQ(banners.ShownIds(), std::vector<std::string>{kHigh});
  EXPECT_EQ(Provider().currentBannerPriority, 2);
  EXPECT_EQ(View(0).Status, Status::Hide);
}

TEST_F(ISAdsProviderTest, ShowBeforeAnyLoadRecreatesOnlyViewsNeitherLoadingNorHidden) {
  MakeReadyPlugin();
  // The three views now differ: High is closed, Medium hidden and Low still loading. Only High is
  // made again, so its count goes to 2 and the others stay at 1.
  View(2).ChangeStatus(Status::Closed);
  View(1).Hide();
  plugin->ShowBannerAd();
  EXPECT_EQ(banners.CreatedCount(kHigh), 2);
  EXPECT_EQ(banners.CreatedCount(kMedium), 1);
  EXPECT_EQ(banners.CreatedCount(kLow), 1);
  EXPECT_EQ(View(2).Status, Status::Loading);
  EXPECT_TRUE(banners.ShownIds().empty());
  EXPECT_EQ(Provider().currentBannerPriority, ISAdsProvider::NONE_BANNER_PRIORITY);
}

TEST_F(ISAdsProviderTest, ShowPicksTheBestLoadedBannerWhenNoneIsInUse) {
  MakeReadyPlugin();
  Load(kLow);
  Load(kMedium);
  Provider().currentBannerPriority = ISAdsProvider::NONE_BANNER_PRIORITY;
  View(1).ChangeStatus(Status::Loaded);
  plugin->ShowBannerAd();
  EXPECT_EQ(Provider().currentBannerPriority, 1);
}

TEST_F(ISAdsProviderTest, AFailedBannerTriesAgainAfterFortySecondsOfRealTime) {
  MakeReadyPlugin();
  LogRecorder log;
  banners.View(kHigh)->Fail("No fill");
  // The view keeps the status Loading while its retry is pending, so a show request in the
  // meantime does not make it again.
  EXPECT_EQ(View(2).Status, Status::Loading);
  EXPECT_TRUE(log.Has("BannerAdView id: " + std::string(kHigh) + " failed to load. Code: No fill"));
  ASSERT_EQ(scene_->FindObjectsOfType<RecreateTimer>().size(), 1u);
  Time::SetTimeScale(0);  // the timer counts real time
  RunForRealTime(39.9);
  EXPECT_EQ(banners.CreatedCount(kHigh), 1);
  // 39.9 plus 0.2 passes the 40-second mark, and the new SDK view has received its own first load
  // request.
  RunForRealTime(0.2);
  EXPECT_EQ(banners.CreatedCount(kHigh), 2);
  EXPECT_EQ(banners.View(kHigh)->LoadRequests, 1);
  EXPECT_TRUE(log.Has("Timer End BannerAdView.Recreate " + std::string(kHigh)));
  Frame();
  EXPECT_TRUE(scene_->FindObjectsOfType<RecreateTimer>().empty());
  // It fails again: another retry.
  banners.View(kHigh)->Fail();
  RunForRealTime(40.1);
  EXPECT_EQ(banners.CreatedCount(kHigh), 3);
}

TEST_F(ISAdsProviderTest, DisableDestroysTheBanners) {
  MakeReadyPlugin();
  Load(kLow);
  plugin->Disable();
  EXPECT_FALSE(Provider().bannerAdViews.has_value());
  EXPECT_TRUE(banners.live.empty());
  plugin->ShowBannerAd();  // nothing to show
  EXPECT_TRUE(banners.ShownIds().empty());
}

TEST_F(ISAdsProviderTest, NoBannerUnitsIsLoggedAndLeavesNoBanners) {
  // Removes the fixture's banner units; the text loaded next has an app key only, so the SDKs
  // start but there is nothing to create views from.
  platform::Settings::Instance().Clear();
  ASSERT_TRUE(
      platform::Settings::Instance().LoadFromTexts({{"ads", R"({"appKey": "0a1b2c3d4"})"}}));
  LogRecorder log;
  MakeReadyPlugin();
  EXPECT_TRUE(log.Has("Banner ids array is empty.", platform::LogLevel::Error));
  EXPECT_FALSE(Provider().bannerAdViews.has_value());
  plugin->ShowBannerAd();
  EXPECT_TRUE(banners.Created.empty());
}

TEST_F(ISAdsProviderTest, BannerSizeIsThatOfTheBannerInUse) {
  MakeReadyPlugin();
  // The views already exist here, but none is in use, so the size is zero.
  EXPECT_EQ(plugin->getBannerSize().x, 0);
  Load(kLow);
  EXPECT_EQ(plugin->getBannerSize().x, 1920);
  EXPECT_EQ(plugin->getBannerSize().y, 90);
}

// --- interstitials ---

TEST_F(ISAdsProviderTest, FirstInterstitialIsAskedForOneFrameAfterTheSdkIsReady) {
  MakePlugin();
  Frame();
  mediation.CompleteInitialization();
  EXPECT_TRUE(InitializationCheck::ISInit);
  // Being ready only schedules the first load; the request itself goes out in the next frame.
  EXPECT_EQ(mediation.InterstitialLoads, 0);
  Frame();
  EXPECT_EQ(mediation.InterstitialLoads, 1);
  EXPECT_EQ(sink->Count("load_inter"), 1);
  // Not again while one is ready.
  mediation.InterstitialReady = true;
  Provider().LoadInterstitial();
  EXPECT_EQ(mediation.InterstitialLoads, 1);
}

TEST_F(ISAdsProviderTest, AFailedInterstitialLoadIsRetriedAfterTwentySeconds) {
  MakeReadyPlugin();
  // This first load comes from start-up, so the retry brings the count to 2.
  ASSERT_EQ(mediation.InterstitialLoads, 1);
  LogRecorder log;
  mediation.FailLoad(509, "No ads to show");
  EXPECT_TRUE(log.Has("code: 509, description : No ads to show", platform::LogLevel::Warning));
  ASSERT_EQ(scene_->FindObjectsOfType<RecreateTimerIS>().size(), 1u);
  RunForRealTime(19.9);
  EXPECT_EQ(mediation.InterstitialLoads, 1);
  RunForRealTime(0.2);
  EXPECT_EQ(mediation.InterstitialLoads, 2);
  EXPECT_EQ(sink->Count("load_inter"), 2);
  Frame();
  EXPECT_TRUE(scene_->FindObjectsOfType<RecreateTimerIS>().empty());
}

TEST_F(ISAdsProviderTest, AClosedInterstitialLoadsTheNextAtOnce) {
  MakeReadyPlugin();
  mediation.InterstitialReady = true;
  plugin->ShowInterstitialAd();
  EXPECT_EQ(mediation.InterstitialShows, 1);
  EXPECT_FALSE(AdsPlugin::showInter);
  mediation.Close();
  // One load from start-up and one from the close, made within the event itself without a timer or
  // another frame.
  EXPECT_EQ(mediation.InterstitialLoads, 2);
}

TEST_F(ISAdsProviderTest, AnInterstitialThatIsNotReadyIsLogged) {
  MakeReadyPlugin();
  LogRecorder log;
  plugin->ShowInterstitialAd();
  EXPECT_TRUE(log.Has("ShowInter"));
  EXPECT_TRUE(log.Has("Inter not ready"));
  // A request that shows nothing leaves the cool-down unstarted, so the next one may still show.
  EXPECT_TRUE(AdsPlugin::showInter);
}

// --- impressions and start-up flags ---

TEST_F(ISAdsProviderTest, APaidImpressionGoesStraightToTheEventsSdk) {
  MakeReadyPlugin();
  platform::ImpressionData data{"SomeNetwork", "instance-7", "interstitial", 0.0042};
  mediation.Impression(&data);
  // An impression without data is ignored, which is why one event is expected from two calls.
  mediation.Impression(nullptr);
  ASSERT_EQ(events.Events.size(), 1u);
  EXPECT_EQ(events.Events[0].name, "ad_impression");
  // Collecting the parameters by name makes their order irrelevant. The size is checked before the
  // lookups because operator[] would add a missing name, and std::get throws if a value has
  // another type, so the revenue must be sent as a double.
  std::map<std::string, platform::EventParameterValue> p;
  for (auto& e : events.Events[0].parameters) p[e.name] = e.value;
  EXPECT_EQ(p.size(), 6u);
  EXPECT_EQ(std::get<std::string>(p["ad_platform"]), "ironSource");
  EXPECT_EQ(std::get<std::string>(p["ad_source"]), "SomeNetwork");
  EXPECT_EQ(std::get<std::string>(p["ad_unit_name"]), "instance-7");
  EXPECT_EQ(std::get<std::string>(p["ad_format"]), "interstitial");
  EXPECT_EQ(std::get<std::string>(p["currency"]), "USD");
  EXPECT_DOUBLE_EQ(std::get<double>(p["value"]), 0.0042);
  EXPECT_EQ(sink->Count("ad_impression"), 0) << "not through the controller";
}

// The record of started SDKs is shared by all providers, so the second one starts nothing and does
// not become initialized itself.
TEST_F(ISAdsProviderTest, ASecondProviderStartsNoSdkAgain) {
  MakeReadyPlugin();
  ISAdsProvider second;
  second.Initialize();
  EXPECT_EQ(mediation.InitKeys.size(), 1u);
  EXPECT_EQ(banners.Initializations, 1);
  EXPECT_FALSE(second.Initialized());
}

TEST_F(ISAdsProviderTest, ADestroyedProviderHearsNoMoreEvents) {
  MakeReadyPlugin();
  // The SDK object outlives the provider, so its handlers must be removed on destruction or the
  // events below would call into a dead object. A handler still attached would also show up as a
  // second load or a retry timer.
  plugin->adsProvider.reset();
  mediation.Close();
  mediation.FailLoad(1, "x");
  mediation.Reward();
  Frames(2);
  EXPECT_TRUE(scene_->FindObjectsOfType<RecreateTimerIS>().empty());
  EXPECT_EQ(mediation.InterstitialLoads, 1);
}

}  // namespace
}  // namespace farm
