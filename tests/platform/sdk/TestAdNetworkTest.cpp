/*
 * Drives the test ad network through banners, interstitials and rewarded videos, letting real time
 * pass in steps around the load latency and checking state, callbacks and scene objects. The usual
 * path is Configure, StartMediation, a load, a wait longer than the latency, a show and a press of
 * the close button. A full-screen ad stops game time and holds the main thread's queue, so the
 * tests look at that shared state while the ad shows, after it closes and after the network is
 * destroyed. Configuration and audience reporting are checked apart from this path.
 */
#include "platform/sdk/ads/TestAdNetwork.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/core/MainThread.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/render/Camera.h"
#include "platform/sdk/ads/TestAdViews.h"
#include "support/ScratchFolder.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"

namespace platform {
namespace {

using testing::LogRecorder;
using FullScreen = TestAdNetwork::FullScreen;

// Hears the app's pause and resume notices.
class PauseProbe : public Component {
 public:
  std::vector<bool> notices;
  void OnApplicationPause(bool paused) override { notices.push_back(paused); }
};

// Gives each test a live scene and a network with a latency of half a second. The failures, closed
// and impressions members are filled by the listeners that StartMediation adds, so they stay empty
// in tests that never call it.
class TestAdNetworkTest : public testing::EngineFixture {
 protected:
  TestAdNetworkTest() {
    GoLive();
    network_ = std::make_unique<TestAdNetwork>();
    network_->SetConfig(config);
  }
  // The network goes before the scene its views live in.
  void TearDown() override {
    network_.reset();
    EngineFixture::TearDown();
  }

  // Keeps the fixture's copy in step with the network, because tests read waiting times back from
  // config.
  void Configure(const TestAdNetwork::Config& c) {
    config = c;
    network_->SetConfig(c);
  }
  // The mediation network started, with the listeners of a provider.
  void StartMediation() {
    network().AddInterstitialLoadFailedListener([this](int code, const std::string& text) {
      failures.push_back({code, text});
    });
    network().AddInterstitialClosedListener([this] { ++closed; });
    network().AddImpressionSuccessListener([this](const ImpressionData* d) {
      // A null pointer means an impression without data. It is stored as an empty optional, so the
      // impression still counts. Otherwise the data is copied, so tests can read it after the
      // callback has returned.
      impressions.push_back(d ? std::optional<ImpressionData>(*d) : std::nullopt);
    });
    network().Init("0a1b2c3d4", {MediationAdUnit::Interstitial});
    // Initialization is not expected to be complete when Init returns; a frame has to pass first.
    Frame();
    ASSERT_TRUE(network().MediationInitialized());
  }
  GameObject* Find(const char* path) { return scene_->Find(path); }
  // False both for an object that is missing and for one that is switched off. Tests that need to
  // know it is gone compare Find with nullptr instead.
  bool Active(const char* path) {
    GameObject* g = Find(path);
    return g && g->ActiveInHierarchy();
  }
  // Invokes the click handler directly, without pointer input and without asking whether the
  // button is active. That lets a test press a close button that is not shown yet and check that
  // the network ignores it.
  void PressClose(const char* path) {
    GameObject* g = Find(path);
    ASSERT_NE(g, nullptr) << path;
    g->GetComponent<Button>()->OnClick.Invoke();
  }
  TestAdNetwork& network() { return *network_; }

  // With a latency of 0.5, a wait of 0.45 ends before the answer and one of 0.55 or 0.6 after it.
  // Tests that change this value have to change their waits too.
  TestAdNetwork::Config config = [] {
    TestAdNetwork::Config c;
    c.latency = 0.5;
    return c;
  }();
  std::vector<std::pair<int, std::string>> failures;
  int closed = 0;
  std::vector<std::optional<ImpressionData>> impressions;
  std::unique_ptr<TestAdNetwork> network_;
};

// --- configuration ---

TEST_F(TestAdNetworkTest, SettingsGiveTheConfigurationAndFilledIsTheDefault) {
  // Read before the settings below are loaded, so these are the built-in values.
  TestAdNetwork::Config defaults = TestAdNetwork::Config::FromSettings();
  EXPECT_EQ(defaults.bannerFill, 1);
  EXPECT_EQ(defaults.interstitialFill, 1);
  EXPECT_EQ(defaults.rewardedFill, 1);
  ASSERT_TRUE(Settings::Instance().LoadFromTexts(
      {{"ads", R"({"fill": 0.5, "rewardedFill": 0, "interstitialFill": null, "latency": 2,
                   "failLoads": 3, "revenue": null, "rewardThread": true,
                   "interstitialCloseSeconds": 4, "rewardedSeconds": 7, "reward": false,
                   "autoCloseSeconds": 1})"}}));
  // The banner has no fill of its own and takes the general 0.5. The rewarded fill of 0 is a real
  // value and must not be mistaken for a missing one. A null revenue means none is reported.
  TestAdNetwork::Config c = TestAdNetwork::Config::FromSettings();
  EXPECT_EQ(c.bannerFill, 0.5);
  EXPECT_EQ(c.interstitialFill, 0.5) << "null falls back to fill";
  EXPECT_EQ(c.rewardedFill, 0);
  EXPECT_EQ(c.latency, 2);
  EXPECT_EQ(c.failLoads, 3);
  EXPECT_FALSE(c.revenue.has_value());
  EXPECT_TRUE(c.rewardThread);
  EXPECT_EQ(c.interstitialCloseSeconds, 4);
  EXPECT_EQ(c.rewardedSeconds, 7);
  EXPECT_FALSE(c.reward);
  EXPECT_EQ(c.autoCloseSeconds, 1.0);
}

// --- banners ---

struct BannerLoadCase {
  const char* name;
  double fill;
  int failLoads;
  std::vector<bool> loads;  // outcome of each load in turn
};

class TestBannerLoadTest : public TestAdNetworkTest,
                           public ::testing::WithParamInterface<BannerLoadCase> {};

TEST_P(TestBannerLoadTest, ABannerAnswersAfterTheLatency) {
  TestAdNetwork::Config c = config;
  c.bannerFill = GetParam().fill;
  c.failLoads = GetParam().failLoads;
  Configure(c);
  auto view = network().CreateBottomBanner("unit/1", network().AnchoredAdaptiveBannerSize());
  std::vector<bool> outcomes;
  std::string message;
  view->OnAdLoaded = [&] { outcomes.push_back(true); };
  view->OnAdFailedToLoad = [&](const std::string& m) {
    outcomes.push_back(false);
    message = m;
  };
  // Each round is a full request: nothing new at 0.45 seconds, then exactly one more outcome at
  // about 0.55. The next load starts only after that answer, so requests never overlap.
  for (size_t i = 0; i < GetParam().loads.size(); ++i) {
    view->LoadAd();
    RunForRealTime(0.45);
    EXPECT_EQ(outcomes.size(), i) << "not before the latency";
    RunForRealTime(0.1);
    ASSERT_EQ(outcomes.size(), i + 1);
    EXPECT_EQ(outcomes[i], GetParam().loads[i]) << "load " << i;
    if (!outcomes[i]) {
      EXPECT_EQ(message, "No fill");
    }
  }
}

// In FirstTwoFail the fill of 1 would let each load succeed, but failLoads turns the first two
// into failures and the third comes through.
const BannerLoadCase kBannerLoads[] = {
    {"Filled", 1, 0, {true, true}},
    {"NoFill", 0, 0, {false, false}},
    {"FirstTwoFail", 1, 2, {false, false, true}},
};
// The test framework adds these names to the test's name, so they have to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Fills, TestBannerLoadTest, ::testing::ValuesIn(kBannerLoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestAdNetworkTest, NothingFillsWhileOffline) {
  StartMediation();
  Network::SetOffline(true);
  auto view = network().CreateBottomBanner("u", network().AnchoredAdaptiveBannerSize());
  int failed = 0;
  view->OnAdFailedToLoad = [&](const std::string&) { ++failed; };
  view->LoadAd();
  network().LoadInterstitial();
  RunForRealTime(0.6);
  // The offline switch is static and would outlast this test, so it is turned back as soon as the
  // loads have had time to answer.
  Network::SetOffline(false);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_FALSE(network().IsInterstitialReady());
  // A rewarded video loads without being asked for, so being offline has to stop that load as
  // well.
  EXPECT_FALSE(network().IsRewardedVideoAvailable());
}

TEST_F(TestAdNetworkTest, ALoadedBannerIsDrawnAtTheBottomUntilHiddenOrDestroyed) {
  BannerAdSize size = network().AnchoredAdaptiveBannerSize();
  EXPECT_EQ(size.Width, 1920);
  EXPECT_EQ(size.Height, 90);
  auto view = network().CreateBottomBanner("ca-app-pub-1/2", size);
  view->LoadAd();
  RunForRealTime(0.6);
  // A slash separates objects in a path, so the one in the unit id becomes an underscore in the
  // object's name. VisibleBanners still gives the id unchanged.
  const char* path = "TestAds/Banners/ca-app-pub-1_2";
  ASSERT_TRUE(Active(path));
  EXPECT_EQ(network().VisibleBanners(), std::vector<std::string>{"ca-app-pub-1/2"});
  auto* image = Find(path)->GetComponent<TestAdImage>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Pass(), RenderPass::Overlay) << "over the fade";
  SDL_FRect r = image->Rect()->WindowRect();
  // Bottom edge at 1080 with a height of 90 puts the top at 990: y grows downwards and the banner
  // lies along the lower edge.
  EXPECT_FLOAT_EQ(r.y + r.h, 1080);
  EXPECT_FLOAT_EQ(r.h, 90);
  EXPECT_FLOAT_EQ(r.w, 1920);
  auto* label = Find("TestAds/Banners/ca-app-pub-1_2/Label")->GetComponent<TestAdText>();
  EXPECT_NE(label->Text.find("Test ad"), std::string::npos);
  view->Hide();
  EXPECT_FALSE(Active(path));
  view->Show();
  EXPECT_TRUE(Active(path));
  // Letting go of the view destroys the banner, unlike Hide, which keeps its object for a later
  // Show. The object is looked for after a frame has passed.
  view.reset();
  Frame();
  EXPECT_EQ(Find(path), nullptr);
  EXPECT_EQ(network().BannerViewCount(), 0u);
}

TEST_F(TestAdNetworkTest, ATappedBannerOpensAndClosesItsPage) {
  auto view = network().CreateBottomBanner("u", network().AnchoredAdaptiveBannerSize());
  std::vector<std::string> events;
  view->OnAdFullScreenContentOpened = [&] { events.push_back("opened"); };
  view->OnAdFullScreenContentClosed = [&] { events.push_back("closed"); };
  view->LoadAd();
  RunForRealTime(0.6);
  Find("TestAds/Banners/u")->GetComponent<Button>()->OnClick.Invoke();
  // The page opens within the click and closes with the next frame, so the two events never arrive
  // together.
  EXPECT_EQ(events, std::vector<std::string>{"opened"});
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "closed"}));
}

TEST_F(TestAdNetworkTest, AViewDestroyedWhileLoadingSendsNothing) {
  auto view = network().CreateBottomBanner("u", network().AnchoredAdaptiveBannerSize());
  int events = 0;
  view->OnAdLoaded = [&] { ++events; };
  view->LoadAd();
  view->Destroy();
  // Twice the latency, so the answer would have come by now if the pending load had survived
  // Destroy.
  RunForRealTime(1);
  EXPECT_EQ(events, 0);
  view.reset();
  Frame();
}

// --- interstitials ---

TEST_F(TestAdNetworkTest, WithoutAnAppKeyNothingStarts) {
  LogRecorder log;
  int ready = 0;
  network().AddInitializationCompletedListener([&] { ++ready; });
  network().Init("", {MediationAdUnit::Interstitial});
  // Well past the latency, so a start that was merely slow would have been heard.
  RunForRealTime(1);
  EXPECT_EQ(ready, 0);
  EXPECT_TRUE(log.Has("no app key", LogLevel::Error));
}

// Follows one interstitial through its life: loading, ready, shown without a close button,
// closable, closed. Time is checked at both ends, as game time must stand still under the ad and
// move again in the frame after it.
TEST_F(TestAdNetworkTest, AnInterstitialLoadsShowsStopsGameTimeAndCloses) {
  StartMediation();
  network().LoadInterstitial();
  RunForRealTime(0.45);
  EXPECT_FALSE(network().IsInterstitialReady());
  RunForRealTime(0.1);
  ASSERT_TRUE(network().IsInterstitialReady());

  const double gameTime = Time::TimeSinceStart();
  network().ShowInterstitial();
  EXPECT_EQ(network().Showing(), FullScreen::Interstitial);
  // Showing uses up the loaded ad, so another load is needed before the next show.
  EXPECT_FALSE(network().IsInterstitialReady());
  EXPECT_TRUE(Active(TestAdNetwork::InterstitialPath));
  EXPECT_FALSE(Active(TestAdNetwork::InterstitialClosePath));
  // The impression is reported as the ad opens, not when it closes.
  ASSERT_EQ(impressions.size(), 1u);
  ASSERT_TRUE(impressions[0].has_value());
  EXPECT_EQ(impressions[0]->AdUnit, "interstitial");
  EXPECT_DOUBLE_EQ(impressions[0]->Revenue, 0.0015);

  PressClose(TestAdNetwork::InterstitialClosePath);  // not closable yet
  EXPECT_EQ(network().Showing(), FullScreen::Interstitial);
  // The wait for the close button is measured in real time. In game time, which has stopped, it
  // would never end.
  RunForRealTime(config.interstitialCloseSeconds + 0.05);
  EXPECT_TRUE(Active(TestAdNetwork::InterstitialClosePath));
  EXPECT_DOUBLE_EQ(Time::TimeSinceStart(), gameTime) << "game time stands still";
  PressClose(TestAdNetwork::InterstitialClosePath);
  EXPECT_EQ(network().Showing(), FullScreen::None);
  EXPECT_FALSE(Active(TestAdNetwork::InterstitialPath));
  EXPECT_EQ(closed, 1);
  Frame();
  EXPECT_GT(Time::TimeSinceStart(), gameTime);
}

// As on a device, a full-screen ad pauses the app: components hear it (the save is written then),
// what other threads queue for the main thread waits, and all of it resumes when the ad closes.
TEST_F(TestAdNetworkTest, AFullScreenAdPausesTheAppUntilItCloses) {
  struct Case {
    const char* name;
    bool rewarded;
  };
  for (const Case& c : {Case{"Interstitial", false}, Case{"Rewarded", true}}) {
    SCOPED_TRACE(c.name);
    TestAdNetwork::Config cfg = config;
    cfg.rewardThread = true;
    cfg.rewardedSeconds = 1;
    // A new network for each kind of ad starts without the listeners of the round before.
    network_ = std::make_unique<TestAdNetwork>();
    Configure(cfg);
    // The first round's probe stays in the scene, so each round makes its own and reads only the
    // notices sent since.
    auto* probe = scene_->CreateObject(std::string("Probe") + c.name)->AddComponent<PauseProbe>();
    std::vector<std::string> ran;
    network().AddRewardedVideoRewardedListener([&ran](const std::string&) {
      // From the worker thread, as the game's facade forwards it.
      MainThread::Enqueue([&ran] { ran.push_back("reward"); });
    });
    StartMediation();
    network().LoadInterstitial();
    RunForRealTime(0.6);
    LogRecorder log;
    if (c.rewarded) {
      network().ShowRewardedVideo();
    } else {
      network().ShowInterstitial();
    }
    EXPECT_EQ(probe->notices, (std::vector<bool>{true}));
    EXPECT_TRUE(log.Has("TestAds: the app is paused"));
    EXPECT_TRUE(MainThread::IsHeld());
    // Queued before the video has run its second, so it stands in the queue ahead of the reward.
    MainThread::Enqueue([&ran] { ran.push_back("queued"); });
    // Longer than the one-second video, so its reward has been queued from the worker while the
    // queue is held.
    RunForRealTime(2.1);
    EXPECT_TRUE(ran.empty()) << "nothing of the queue runs under the ad";
    PressClose(c.rewarded ? TestAdNetwork::RewardedClosePath
                          : TestAdNetwork::InterstitialClosePath);
    // The resume notice and the release of the queue both happen within the press. The waiting
    // work does not run there; it waits for the next frame.
    EXPECT_EQ(probe->notices, (std::vector<bool>{true, false}));
    EXPECT_TRUE(log.Has("TestAds: the app resumes"));
    EXPECT_FALSE(MainThread::IsHeld());
    Frame();
    // The queue keeps its order: "queued" went in as the ad opened and "reward" a second later.
    EXPECT_EQ(ran, c.rewarded ? (std::vector<std::string>{"queued", "reward"})
                              : (std::vector<std::string>{"queued"}));
    // The reward listener refers to this round's ran, so the network has to go before that
    // variable does.
    network_.reset();
  }
}

TEST_F(TestAdNetworkTest, DestroyedUnderAnAdItReleasesTheQueueWithoutANotice) {
  auto* probe = scene_->CreateObject("Probe")->AddComponent<PauseProbe>();
  StartMediation();
  network().LoadInterstitial();
  RunForRealTime(0.6);
  network().ShowInterstitial();
  network_.reset();
  // The hold on the queue is shared by the whole program. Left in place, it would keep later
  // queued work from running.
  EXPECT_FALSE(MainThread::IsHeld());
  // The single true is the pause from the show. Being destroyed must not add a false, so
  // components are not told that the app resumes.
  EXPECT_EQ(probe->notices, (std::vector<bool>{true}));
}

TEST_F(TestAdNetworkTest, WhatTheProvidersSayAboutTheAudienceIsLoggedAndTraced) {
  testing::ScratchFolder dir;
  const std::string path = dir / "trace.jsonl";
  ASSERT_TRUE(Trace::Open(path));
  LogRecorder log;
  const Audience children;
  const Audience grownUps{false, false, AdContentRating::MA};
  network().SetRequestConfiguration(children);
  network().SetAudienceMetaData(grownUps);
  // Closed before the file is read below, so both lines are in it.
  Trace::Close();
  // The two networks keep separate audiences, and the values differ so that a swap would be
  // noticed.
  EXPECT_EQ(network().BannerAudience(), children);
  EXPECT_EQ(network().MediationAudience(), grownUps);
  EXPECT_TRUE(log.Has("TestAds: banner network audience: " + children.Describe()));
  EXPECT_TRUE(log.Has("TestAds: mediation network audience: " + grownUps.Describe()));
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] == "audience") lines.push_back(j);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["sdk"], "banner");
  EXPECT_EQ(lines[0]["childDirected"], true);
  EXPECT_EQ(lines[0]["advertisingId"], false);
  EXPECT_EQ(lines[1]["sdk"], "mediation");
  EXPECT_EQ(lines[1]["maxAdContentRating"], "MA");
  EXPECT_EQ(lines[1]["advertisingId"], true);
}

TEST_F(TestAdNetworkTest, AnInterstitialIsClosableWithinFiveSeconds) {
  TestAdNetwork::Config c = config;
  // Far more than the limit. The ad must be closable after 5.05 seconds all the same, so the
  // setting can shorten the wait but not stretch it past five.
  c.interstitialCloseSeconds = 30;
  Configure(c);
  StartMediation();
  network().LoadInterstitial();
  RunForRealTime(0.6);
  network().ShowInterstitial();
  RunForRealTime(5.05);
  EXPECT_TRUE(network().Closable());
}

TEST_F(TestAdNetworkTest, AFailedInterstitialLoadReportsItsCodeAndAllowsANewLoad) {
  TestAdNetwork::Config c = config;
  c.failLoads = 1;
  Configure(c);
  StartMediation();
  network().LoadInterstitial();
  network().LoadInterstitial();  // one request at a time
  RunForRealTime(0.6);
  // Two calls and one failure: the second call came while the first request was pending and was
  // ignored. A request of its own would have brought an answer of its own.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, TestAdNetwork::NoFillCode);
  EXPECT_FALSE(network().IsInterstitialReady());
  // The failed request must not block this one. With failLoads at 1 the failure is spent, so this
  // load fills.
  network().LoadInterstitial();
  RunForRealTime(0.6);
  EXPECT_TRUE(network().IsInterstitialReady());
}

TEST_F(TestAdNetworkTest, ImpressionsWithoutRevenueCarryNoData) {
  TestAdNetwork::Config c = config;
  // Without a revenue the impression is still reported, but the listener gets a null pointer,
  // which the fixture stores as an empty optional.
  c.revenue.reset();
  Configure(c);
  StartMediation();
  network().LoadInterstitial();
  RunForRealTime(0.6);
  network().ShowInterstitial();
  ASSERT_EQ(impressions.size(), 1u);
  EXPECT_FALSE(impressions[0].has_value());
}

TEST_F(TestAdNetworkTest, AnAutoCloseSettingClosesTheAdOnItsOwn) {
  TestAdNetwork::Config c = config;
  c.autoCloseSeconds = 3;
  Configure(c);
  StartMediation();
  network().LoadInterstitial();
  RunForRealTime(0.6);
  network().ShowInterstitial();
  // Still open at 2.9 seconds and gone at 3.1, with no press of the close button. Time has to run
  // again just as after a press.
  RunForRealTime(2.9);
  EXPECT_EQ(network().Showing(), FullScreen::Interstitial);
  RunForRealTime(0.2);
  EXPECT_EQ(network().Showing(), FullScreen::None);
  EXPECT_FALSE(Time::Paused());
}

// --- rewarded videos ---

struct RewardCase {
  const char* name;
  bool reward;
  bool onWorker;
};

class TestRewardedTest : public TestAdNetworkTest,
                         public ::testing::WithParamInterface<RewardCase> {};

TEST_P(TestRewardedTest, AVideoCountsDownThenRewardsAndCanBeClosed) {
  TestAdNetwork::Config c = config;
  c.reward = GetParam().reward;
  c.rewardThread = GetParam().onWorker;
  c.rewardedSeconds = 3;
  Configure(c);
  // The listener may run on a worker thread, so these are atomic. It counts last, after the thread
  // and the placement have been noted.
  std::atomic<int> rewards{0};
  std::atomic<bool> onMain{true};
  std::string placement;
  network().AddRewardedVideoRewardedListener([&](const std::string& p) {
    onMain = MainThread::IsMainThread();
    placement = p;
    ++rewards;
  });
  StartMediation();
  EXPECT_FALSE(network().IsRewardedVideoAvailable());
  RunForRealTime(0.55);
  ASSERT_TRUE(network().IsRewardedVideoAvailable()) << "loaded without a request";

  network().ShowRewardedVideo();
  EXPECT_EQ(network().Showing(), FullScreen::Rewarded);
  EXPECT_TRUE(Time::Paused());
  auto* countdown = Find("TestAds/Rewarded/Countdown")->GetComponent<TestAdText>();
  // The countdown shows whole seconds, rounded up: 3 at the start, and 2 after 1.05 seconds, when
  // 1.95 are left.
  EXPECT_EQ(countdown->Text, "3");
  RunForRealTime(1.05);
  EXPECT_EQ(countdown->Text, "2");
  EXPECT_FALSE(Active(TestAdNetwork::RewardedClosePath));
  // That makes 3.05 seconds in all, just past the length of the video, so the reward and the close
  // button are both due.
  RunForRealTime(2);
  EXPECT_TRUE(Active(TestAdNetwork::RewardedClosePath));
  EXPECT_EQ(rewards, GetParam().reward ? 1 : 0);
  if (GetParam().reward) {
    // With rewardThread set the callback must come from another thread, and without it from the
    // main one.
    EXPECT_EQ(onMain, !GetParam().onWorker);
    EXPECT_EQ(placement, TestAdNetwork::RewardedPlacement);
  }
  PressClose(TestAdNetwork::RewardedClosePath);
  EXPECT_EQ(network().Showing(), FullScreen::None);
  EXPECT_FALSE(Time::Paused());
  // The video just seen is used up. The network loads the next one by itself, which takes the
  // latency again.
  EXPECT_FALSE(network().IsRewardedVideoAvailable());
  RunForRealTime(0.55);
  EXPECT_TRUE(network().IsRewardedVideoAvailable()) << "the next one loads";
  // Counted again because neither closing the ad nor loading the next one may give a second
  // reward.
  EXPECT_EQ(rewards, GetParam().reward ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rewards, TestRewardedTest,
                         ::testing::Values(RewardCase{"OnTheMainThread", true, false},
                                           RewardCase{"OnAWorkerThread", true, true},
                                           RewardCase{"NotRewarded", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestAdNetworkTest, OneFullScreenAdAtATime) {
  StartMediation();
  network().LoadInterstitial();
  RunForRealTime(0.6);
  // No load call is needed for this one; it became available during the same wait as the
  // interstitial.
  network().ShowRewardedVideo();
  LogRecorder log;
  network().ShowInterstitial();
  EXPECT_EQ(network().Showing(), FullScreen::Rewarded);
  // The refused show leaves the loaded interstitial in place for a later try.
  EXPECT_TRUE(network().IsInterstitialReady());
  EXPECT_TRUE(log.Has("no interstitial to show", LogLevel::Warning));
}

TEST_F(TestAdNetworkTest, ARemovedRewardListenerHearsNothing) {
  TestAdNetwork::Config c = config;
  // A video of no length rewards within ShowRewardedVideo, so the counts can be checked without
  // letting time pass.
  c.rewardedSeconds = 0;
  Configure(c);
  int a = 0, b = 0;
  int idA = network().AddRewardedVideoRewardedListener([&](const std::string&) { ++a; });
  network().AddRewardedVideoRewardedListener([&](const std::string&) { ++b; });
  // Listeners are removed by the id they got when added, and the other listener for the same event
  // must go on hearing it.
  network().RemoveListener(idA);
  StartMediation();
  RunForRealTime(0.6);
  network().ShowRewardedVideo();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(TestAdNetworkTest, DestroyingTheNetworkWhileAnAdShowsRestartsTime) {
  StartMediation();
  network().LoadInterstitial();
  RunForRealTime(0.6);
  network().ShowInterstitial();
  EXPECT_TRUE(Time::Paused());
  // Pausing is global state, so the network has to undo it when destroyed under an ad. Otherwise
  // game time would stay stopped with no ad left to close.
  network_.reset();
  EXPECT_FALSE(Time::Paused());
  // The network's objects are looked for after a frame has passed, as with a destroyed banner.
  Frame();
  EXPECT_EQ(scene_->Find(TestAdNetwork::RootName), nullptr);
}

}  // namespace
}  // namespace platform
