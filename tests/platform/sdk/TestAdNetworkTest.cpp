#include "platform/sdk/ads/TestAdNetwork.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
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
#include "platform/render/Camera.h"
#include "platform/sdk/ads/TestAdViews.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "support/LogRecorder.h"

namespace platform {
namespace {

using testsupport::LogRecorder;
using FullScreen = TestAdNetwork::FullScreen;

class TestAdNetworkTest : public ::testing::Test {
 protected:
  TestAdNetworkTest() {
    MainThread::MarkMainThread();
    Time::Reset();
    Camera::SetScreenSize(1920, 1080);
    scene_ = std::make_unique<Scene>();
    scene_->Go();
    network_ = std::make_unique<TestAdNetwork>();
    network_->SetConfig(config);
  }
  ~TestAdNetworkTest() override {
    network_.reset();
    scene_.reset();
    Settings::Instance().Clear();
    Time::Reset();
  }

  void Configure(const TestAdNetwork::Config& c) {
    config = c;
    network_->SetConfig(c);
  }
  void Frame(double dt = 1.0 / 60.0) {
    Time::BeginFrame(dt);
    scene_->RunFrame();
  }
  void RunFor(double seconds) {
    double end = Time::RealtimeSinceStartup() + seconds - 1e-9;
    while (Time::RealtimeSinceStartup() < end) Frame();
  }
  // The mediation network started, with the listeners of a provider.
  void StartMediation() {
    network().AddInterstitialLoadFailedListener([this](int code, const std::string& text) {
      failures.push_back({code, text});
    });
    network().AddInterstitialClosedListener([this] { ++closed; });
    network().AddImpressionSuccessListener([this](const ImpressionData* d) {
      impressions.push_back(d ? std::optional<ImpressionData>(*d) : std::nullopt);
    });
    network().Init("0a1b2c3d4", {MediationAdUnit::Interstitial});
    Frame();
    ASSERT_TRUE(network().MediationInitialized());
  }
  GameObject* Find(const char* path) { return scene_->Find(path); }
  bool Active(const char* path) {
    GameObject* g = Find(path);
    return g && g->ActiveInHierarchy();
  }
  void PressClose(const char* path) {
    GameObject* g = Find(path);
    ASSERT_NE(g, nullptr) << path;
    g->GetComponent<Button>()->OnClick.Invoke();
  }
  TestAdNetwork& network() { return *network_; }

  TestAdNetwork::Config config = [] {
    TestAdNetwork::Config c;
    c.latency = 0.5;
    return c;
  }();
  std::vector<std::pair<int, std::string>> failures;
  int closed = 0;
  std::vector<std::optional<ImpressionData>> impressions;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<TestAdNetwork> network_;
};

// --- configuration ---

TEST_F(TestAdNetworkTest, SettingsGiveTheConfigurationAndFilledIsTheDefault) {
  TestAdNetwork::Config defaults = TestAdNetwork::Config::FromSettings();
  EXPECT_EQ(defaults.bannerFill, 1);
  EXPECT_EQ(defaults.interstitialFill, 1);
  EXPECT_EQ(defaults.rewardedFill, 1);
  ASSERT_TRUE(Settings::Instance().LoadFromTexts(
      {{"ads", R"({"fill": 0.5, "rewardedFill": 0, "interstitialFill": null, "latency": 2,
                   "failLoads": 3, "revenue": null, "rewardThread": true,
                   "interstitialCloseSeconds": 4, "rewardedSeconds": 7, "reward": false,
                   "autoCloseSeconds": 1})"}}));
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
  for (size_t i = 0; i < GetParam().loads.size(); ++i) {
    view->LoadAd();
    RunFor(0.45);
    EXPECT_EQ(outcomes.size(), i) << "not before the latency";
    RunFor(0.1);
    ASSERT_EQ(outcomes.size(), i + 1);
    EXPECT_EQ(outcomes[i], GetParam().loads[i]) << "load " << i;
    if (!outcomes[i]) {
      EXPECT_EQ(message, "No fill");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fills, TestBannerLoadTest,
                         ::testing::Values(BannerLoadCase{"Filled", 1, 0, {true, true}},
                                           BannerLoadCase{"NoFill", 0, 0, {false, false}},
                                           BannerLoadCase{
                                               "FirstTwoFail", 1, 2, {false, false, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestAdNetworkTest, NothingFillsWhileOffline) {
  StartMediation();
  Network::SetOffline(true);
  auto view = network().CreateBottomBanner("u", network().AnchoredAdaptiveBannerSize());
  int failed = 0;
  view->OnAdFailedToLoad = [&](const std::string&) { ++failed; };
  view->LoadAd();
  network().LoadInterstitial();
  RunFor(0.6);
  Network::SetOffline(false);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_FALSE(network().IsInterstitialReady());
  EXPECT_FALSE(network().IsRewardedVideoAvailable());
}

TEST_F(TestAdNetworkTest, ALoadedBannerIsDrawnAtTheBottomUntilHiddenOrDestroyed) {
  BannerAdSize size = network().AnchoredAdaptiveBannerSize();
  EXPECT_EQ(size.Width, 1920);
  EXPECT_EQ(size.Height, 90);
  auto view = network().CreateBottomBanner("ca-app-pub-1/2", size);
  view->LoadAd();
  RunFor(0.6);
  const char* path = "TestAds/Banners/ca-app-pub-1_2";
  ASSERT_TRUE(Active(path));
  EXPECT_EQ(network().VisibleBanners(), std::vector<std::string>{"ca-app-pub-1/2"});
  auto* image = Find(path)->GetComponent<TestAdImage>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Pass(), RenderPass::Overlay) << "over the fade";
  SDL_FRect r = image->Rect()->WindowRect();
  EXPECT_FLOAT_EQ(r.y + r.h, 1080);
  EXPECT_FLOAT_EQ(r.h, 90);
  EXPECT_FLOAT_EQ(r.w, 1920);
  auto* label = Find("TestAds/Banners/ca-app-pub-1_2/Label")->GetComponent<TestAdText>();
  EXPECT_NE(label->Text.find("Test ad"), std::string::npos);
  view->Hide();
  EXPECT_FALSE(Active(path));
  view->Show();
  EXPECT_TRUE(Active(path));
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
  RunFor(0.6);
  Find("TestAds/Banners/u")->GetComponent<Button>()->OnClick.Invoke();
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
  RunFor(1);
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
  RunFor(1);
  EXPECT_EQ(ready, 0);
  EXPECT_TRUE(log.Has("no app key", LogLevel::Error));
}

TEST_F(TestAdNetworkTest, AnInterstitialLoadsShowsStopsGameTimeAndCloses) {
  StartMediation();
  network().LoadInterstitial();
  RunFor(0.45);
  EXPECT_FALSE(network().IsInterstitialReady());
  RunFor(0.1);
  ASSERT_TRUE(network().IsInterstitialReady());

  const double gameTime = Time::TimeSinceStart();
  network().ShowInterstitial();
  EXPECT_EQ(network().Showing(), FullScreen::Interstitial);
  EXPECT_FALSE(network().IsInterstitialReady());
  EXPECT_TRUE(Active(TestAdNetwork::InterstitialPath));
  EXPECT_FALSE(Active(TestAdNetwork::InterstitialClosePath));
  ASSERT_EQ(impressions.size(), 1u);
  ASSERT_TRUE(impressions[0].has_value());
  EXPECT_EQ(impressions[0]->AdUnit, "interstitial");
  EXPECT_DOUBLE_EQ(impressions[0]->Revenue, 0.0015);

  PressClose(TestAdNetwork::InterstitialClosePath);  // not closable yet
  EXPECT_EQ(network().Showing(), FullScreen::Interstitial);
  RunFor(config.interstitialCloseSeconds + 0.05);
  EXPECT_TRUE(Active(TestAdNetwork::InterstitialClosePath));
  EXPECT_DOUBLE_EQ(Time::TimeSinceStart(), gameTime) << "game time stands still";
  PressClose(TestAdNetwork::InterstitialClosePath);
  EXPECT_EQ(network().Showing(), FullScreen::None);
  EXPECT_FALSE(Active(TestAdNetwork::InterstitialPath));
  EXPECT_EQ(closed, 1);
  Frame();
  EXPECT_GT(Time::TimeSinceStart(), gameTime);
}

TEST_F(TestAdNetworkTest, AnInterstitialIsClosableWithinFiveSeconds) {
  TestAdNetwork::Config c = config;
  c.interstitialCloseSeconds = 30;
  Configure(c);
  StartMediation();
  network().LoadInterstitial();
  RunFor(0.6);
  network().ShowInterstitial();
  RunFor(5.05);
  EXPECT_TRUE(network().Closable());
}

TEST_F(TestAdNetworkTest, AFailedInterstitialLoadReportsItsCodeAndAllowsANewLoad) {
  TestAdNetwork::Config c = config;
  c.failLoads = 1;
  Configure(c);
  StartMediation();
  network().LoadInterstitial();
  network().LoadInterstitial();  // one request at a time
  RunFor(0.6);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, TestAdNetwork::NoFillCode);
  EXPECT_FALSE(network().IsInterstitialReady());
  network().LoadInterstitial();
  RunFor(0.6);
  EXPECT_TRUE(network().IsInterstitialReady());
}

TEST_F(TestAdNetworkTest, ImpressionsWithoutRevenueCarryNoData) {
  TestAdNetwork::Config c = config;
  c.revenue.reset();
  Configure(c);
  StartMediation();
  network().LoadInterstitial();
  RunFor(0.6);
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
  RunFor(0.6);
  network().ShowInterstitial();
  RunFor(2.9);
  EXPECT_EQ(network().Showing(), FullScreen::Interstitial);
  RunFor(0.2);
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
  RunFor(0.55);
  ASSERT_TRUE(network().IsRewardedVideoAvailable()) << "loaded without a request";

  network().ShowRewardedVideo();
  EXPECT_EQ(network().Showing(), FullScreen::Rewarded);
  EXPECT_TRUE(Time::Paused());
  auto* countdown = Find("TestAds/Rewarded/Countdown")->GetComponent<TestAdText>();
  EXPECT_EQ(countdown->Text, "3");
  RunFor(1.05);
  EXPECT_EQ(countdown->Text, "2");
  EXPECT_FALSE(Active(TestAdNetwork::RewardedClosePath));
  RunFor(2);
  EXPECT_TRUE(Active(TestAdNetwork::RewardedClosePath));
  EXPECT_EQ(rewards, GetParam().reward ? 1 : 0);
  if (GetParam().reward) {
    EXPECT_EQ(onMain, !GetParam().onWorker);
    EXPECT_EQ(placement, TestAdNetwork::RewardedPlacement);
  }
  PressClose(TestAdNetwork::RewardedClosePath);
  EXPECT_EQ(network().Showing(), FullScreen::None);
  EXPECT_FALSE(Time::Paused());
  EXPECT_FALSE(network().IsRewardedVideoAvailable());
  RunFor(0.55);
  EXPECT_TRUE(network().IsRewardedVideoAvailable()) << "the next one loads";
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
  RunFor(0.6);
  network().ShowRewardedVideo();
  LogRecorder log;
  network().ShowInterstitial();
  EXPECT_EQ(network().Showing(), FullScreen::Rewarded);
  EXPECT_TRUE(network().IsInterstitialReady());
  EXPECT_TRUE(log.Has("no interstitial to show", LogLevel::Warning));
}

TEST_F(TestAdNetworkTest, ARemovedRewardListenerHearsNothing) {
  TestAdNetwork::Config c = config;
  c.rewardedSeconds = 0;
  Configure(c);
  int a = 0, b = 0;
  int idA = network().AddRewardedVideoRewardedListener([&](const std::string&) { ++a; });
  network().AddRewardedVideoRewardedListener([&](const std::string&) { ++b; });
  network().RemoveListener(idA);
  StartMediation();
  RunFor(0.6);
  network().ShowRewardedVideo();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(TestAdNetworkTest, DestroyingTheNetworkWhileAnAdShowsRestartsTime) {
  StartMediation();
  network().LoadInterstitial();
  RunFor(0.6);
  network().ShowInterstitial();
  EXPECT_TRUE(Time::Paused());
  network_.reset();
  EXPECT_FALSE(Time::Paused());
  Frame();
  EXPECT_EQ(scene_->Find(TestAdNetwork::RootName), nullptr);
}

}  // namespace
}  // namespace platform
