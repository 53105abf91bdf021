/*
 * Drives AdsPlugin against recording SDK objects, mediation and banners: a test sets their flags
 * before a request and reads their counters afterwards. The provider does not exist until a frame
 * has run after MakePlugin, so start-up tests step the frames themselves, while most others begin
 * with MakeReadyPlugin. Requests then go through the plugin, and their effects show in the
 * counters, in the static cool-down flag and in the input block. Because that flag and the
 * InitializationCheck state outlive a plugin, a test that loops over set-ups resets them and
 * destroys its plugin before the next round.
 */
#include "ads/AdsPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "AdsFixture.h"
#include "ads/AdMobAdsProvider.h"
#include "ads/AdsProviderFactory.h"
#include "ads/ISAdsProvider.h"
#include "analytics/TenjinAnalytics.h"
#include "platform/sdk/ads/TestAdNetwork.h"
#include "platform/store/PrefStore.h"
#include "shell/Save.h"
#include "support/ScratchFolder.h"

namespace farm {
namespace {

using testing::AdsTest;
using testing::LogRecorder;

class AdsPluginTest : public AdsTest {};

// --- provider and start-up ---

TEST_F(AdsPluginTest, FactoryMakesTheTwoProvidersAndRefusesTheThirdName) {
  using Name = AdsProviderFactory::AdsProviderName;
  // The object returned by the factory lives until the end of the whole comparison, so the pointer
  // from get() is still valid inside the cast.
  EXPECT_NE(dynamic_cast<ISAdsProvider*>(AdsProviderFactory(Name::IS).CreateAdsProvider().get()),
            nullptr);
  EXPECT_NE(
      dynamic_cast<AdMobAdsProvider*>(AdsProviderFactory(Name::AdMob).CreateAdsProvider().get()),
      nullptr);
  // Written out instead of using EXPECT_THROW because the message is compared too. FAIL() returns
  // from the test, so it cannot end up in the catch block.
  try {
    AdsProviderFactory(Name::AdMobInterMediation).CreateAdsProvider();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Can't find AdMobInterMediation realisation.");
  }
}

// Initialize starts neither SDK and Initialized stays false, yet both ready queries answer true.
// Code that holds a provider must therefore ask Initialized first and not rely on the ready
// queries alone.
TEST_F(AdsPluginTest, TheBannerNetworkProviderNeverBecomesReady) {
  AdMobAdsProvider provider;
  provider.Initialize();
  EXPECT_FALSE(provider.Initialized());
  EXPECT_TRUE(provider.InterstitialAdReady());
  EXPECT_TRUE(provider.RewardedAdReady());
  EXPECT_EQ(banners.Initializations, 0);
  EXPECT_TRUE(mediation.InitKeys.empty());
  // Its requests do nothing.
  bool paid = false;
  provider.ShowRewardedAd([&] { paid = true; });
  provider.ShowInterstitialAd();
  provider.ShowBannerAd();
  EXPECT_FALSE(paid);
  EXPECT_EQ(provider.GetBannerAdSize().x, 0);
}

TEST_F(AdsPluginTest, ProviderIsMadeAndStartedOnTheFirstFrameWithTheAppKey) {
  MakePlugin();
  EXPECT_EQ(plugin->adsProvider, nullptr);
  Frame();
  // The two ASSERT checks stop the test before a null provider or an empty InitKeys is used below.
  ASSERT_NE(plugin->adsProvider, nullptr);
  ASSERT_EQ(mediation.InitKeys.size(), 1u);
  EXPECT_EQ(mediation.InitKeys[0], "0a1b2c3d4");
  EXPECT_EQ(banners.Initializations, 1);
  EXPECT_TRUE(plugin->Initialized());  // set once the mediation SDK was started
}

// Both ad kinds are marked available, so a show count of zero can only come from the provider not
// being there yet. showInter staying true at the end means that a dropped request starts no
// cool-down either.
TEST_F(AdsPluginTest, RequestsBeforeTheProviderIsReadyAreDropped) {
  MakePlugin();
  mediation.InterstitialReady = true;
  mediation.RewardedAvailable = true;
  bool paid = false;
  plugin->ShowInterstitialAd();
  plugin->ShowRewardedAd([&] { paid = true; });
  plugin->ShowBannerAd();
  EXPECT_FALSE(plugin->RewardedAdIsReady());
  EXPECT_EQ(plugin->getBannerSize().x, 0);
  EXPECT_EQ(plugin->getBannerSize().y, 0);
  EXPECT_EQ(mediation.InterstitialShows, 0);
  EXPECT_EQ(mediation.RewardedShows, 0);
  Frames(3);
  EXPECT_FALSE(paid);
  EXPECT_TRUE(AdsPlugin::showInter);
}

// The whole game object disappears, not just the component. Instance() keeps pointing at the first
// plugin, and the single InitKeys entry shows that the newcomer started no SDK.
TEST_F(AdsPluginTest, ASecondFacadeRemovesItself) {
  MakePlugin();
  GameObject* other = Make("Ads2", nullptr, false);
  other->AddComponent<AdsPlugin>();
  other->SetActive(true);
  Frame();
  EXPECT_EQ(&AdsPlugin::Instance(), plugin);
  EXPECT_EQ(scene_->Find("Ads2"), nullptr);
  EXPECT_EQ(mediation.InitKeys.size(), 1u);
}

// --- interstitial cool-down ---

struct CoolDownStep {
  double at;    // seconds after the first request
  bool loaded;  // an interstitial is loaded at that moment
  bool shows;   // the request shows it
};
struct CoolDownCase {
  const char* name;
  std::vector<CoolDownStep> steps;
};

class AdsCoolDownTest : public AdsTest, public ::testing::WithParamInterface<CoolDownCase> {};

TEST_P(AdsCoolDownTest, AtMostOneInterstitialPerThirtySeconds) {
  // Step times are relative to this moment, so frames spent getting the plugin ready do not count.
  MakeReadyPlugin();
  const double start = Time::TimeSinceStart();
  // Steps must be listed in rising order of time, since the loop can only run forward. The tiny
  // tolerance stops floating-point rounding from adding a frame when a step's time has just been
  // reached. The show count is compared as a difference, so earlier shows do not matter.
  for (const CoolDownStep& step : GetParam().steps) {
    while (Time::TimeSinceStart() < start + step.at - 1e-9) Frame();
    mediation.InterstitialReady = step.loaded;
    int before = mediation.InterstitialShows;
    plugin->ShowInterstitialAd();
    EXPECT_EQ(mediation.InterstitialShows - before, step.shows ? 1 : 0) << "at " << step.at;
  }
}

// IgnoredRequestIsNotRemembered shows at 0 and is refused at 10. The request at 31 shows although
// the refused one was only 21 seconds before, because the window runs from the last show. That
// show opens a new window, so 40, only 9 seconds later, is refused.
INSTANTIATE_TEST_SUITE_P(
    Requests, AdsCoolDownTest,
    ::testing::Values(
        CoolDownCase{"TenSecondsApart", {{0, true, true}, {10, true, false}}},
        CoolDownCase{"AgainAfterThirty",
                     {{0, true, true}, {29.5, true, false}, {30.2, true, true}}},
        CoolDownCase{"NotLoadedStartsNoCoolDown", {{0, false, false}, {1, true, true}}},
        CoolDownCase{"IgnoredRequestIsNotRemembered",
                     {{0, true, true}, {10, true, false}, {31, true, true}, {40, true, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With ads.interstitialAfterFirstLevel, the child plays a whole level before the first
// interstitial; without it (the default) the first request may show one at once.
TEST_F(AdsPluginTest, TheFirstLevelCanComeBeforeAnyInterstitial) {
  struct Case {
    const char* name;
    // JSON text added to the other settings, hence the leading comma; an empty string leaves the
    // key out and so tests the default.
    const char* setting;
    bool showsBeforeTheLevel;
  };
  const Case cases[] = {
      {"ByDefault", "", true},
      {"Off", R"(, "interstitialAfterFirstLevel": false)", true},
      {"On", R"(, "interstitialAfterFirstLevel": true)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSettings({}, c.setting);
    // Each round needs a fresh start: the start-up flags would keep the SDKs from starting again,
    // and the previous round's last show left showInter false.
    InitializationCheck::ResetForTests();
    AdsPlugin::showInter = true;
    MakeReadyPlugin();
    mediation.InterstitialReady = true;
    mediation.InterstitialShows = 0;
    LogRecorder log;
    plugin->ShowInterstitialAd();  // Play, before any level
    EXPECT_EQ(mediation.InterstitialShows, c.showsBeforeTheLevel ? 1 : 0);
    EXPECT_EQ(log.Has("No interstitial before the first level is done"), !c.showsBeforeTheLevel);
    EXPECT_TRUE(log.Has("ShowInter"));
    // The level end: its interstitial may show (the cool-down allowing).
    AdsPlugin::showInter = true;
    mediation.InterstitialReady = true;
    // LevelDone is what lifts the hold. With showInter set back to true by hand, the cool-down
    // from an earlier show plays no part, so the total is 2 where the first request showed an ad
    // and 1 where it was held back.
    plugin->LevelDone();
    plugin->ShowInterstitialAd();
    EXPECT_EQ(mediation.InterstitialShows, c.showsBeforeTheLevel ? 2 : 1);
    // A plugin left alive would make the next round's plugin remove itself as a second facade.
    platform::Destroy(plugin->GetGameObject());
    Frame();
  }
}

TEST_F(AdsPluginTest, CoolDownCountsGameTime) {
  MakeReadyPlugin();
  mediation.InterstitialReady = true;
  plugin->ShowInterstitialAd();
  EXPECT_FALSE(AdsPlugin::showInter);
  // A full-screen ad stops game time: the count stands still.
  Time::SetPaused(true);
  // Longer than the 30-second window on purpose: if real time counted, the flag would be true
  // again after this.
  RunForRealTime(40);
  Time::SetPaused(false);
  EXPECT_FALSE(AdsPlugin::showInter);
  RunForRealTime(30.1);
  EXPECT_TRUE(AdsPlugin::showInter);
  EXPECT_FLOAT_EQ(AdsPlugin::currentTimerInter, 0);
}

// --- offline notice ---

TEST_F(AdsPluginTest, StartingOfflineShowsTheNoticeUntilOnline) {
  platform::Network::SetOffline(true);
  MakePlugin();
  Frame();
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  EXPECT_FALSE(plugin->isInternet);
  // One second is enough for the notice's scale to finish moving; 1 is fully shown and 0 is gone.
  RunForRealTime(1);
  EXPECT_FLOAT_EQ(NoticeScale(), 1);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  // The block has no time limit; it lasts as long as the connection is missing.
  RunForRealTime(10);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);

  platform::Network::SetOffline(false);
  // A single online frame opens input again, without waiting for the notice to finish leaving.
  Frame();
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  EXPECT_TRUE(plugin->isInternet);
  RunForRealTime(1);
  EXPECT_FLOAT_EQ(NoticeScale(), 0);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

struct RequestCase {
  const char* name;
  std::function<void(AdsPlugin&)> request;
};

class AdsOfflineRequestTest : public AdsTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(AdsOfflineRequestTest, ARequestWhileOfflineShowsTheNoticeAndBlocks) {
  MakeReadyPlugin();
  // Lets the start-up animation take the notice to 0, so that a later 1 can only come from the
  // request.
  RunForRealTime(1);
  EXPECT_FLOAT_EQ(NoticeScale(), 0);
  platform::Network::SetOffline(true);
  Frames(5);
  EXPECT_FALSE(GeneralSettings::IsBlockInput) << "nothing checks until a request";
  // The block is checked straight after the call with no frame in between, so the request itself
  // must set it.
  GetParam().request(*plugin);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  RunForRealTime(1);
  EXPECT_FLOAT_EQ(NoticeScale(), 1);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  platform::Network::SetOffline(false);
  Frame();
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  RunForRealTime(1);
  EXPECT_FLOAT_EQ(NoticeScale(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, AdsOfflineRequestTest,
    ::testing::Values(RequestCase{"Interstitial", [](AdsPlugin& p) { p.ShowInterstitialAd(); }},
                      RequestCase{"Rewarded", [](AdsPlugin& p) { p.ShowRewardedAd([] {}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Input has two independent reasons to be blocked, the offline notice and GameManager, and
// GeneralSettings::IsBlockInput stays true while either holds. The returning connection may lift
// only its own reason.
TEST_F(AdsPluginTest, ReturningConnectionKeepsASequencesBlock) {
  MakeReadyPlugin();
  RunForRealTime(1);
  GameManager::BlockInput();  // a running sequence
  platform::Network::SetOffline(true);
  plugin->ShowInterstitialAd();
  RunForRealTime(1);  // the notice is in
  platform::Network::SetOffline(false);
  RunForRealTime(1);  // and out again
  EXPECT_FLOAT_EQ(NoticeScale(), 0);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  EXPECT_TRUE(GameManager::IsBlockInput());
  GameManager::UnblockInput();  // the sequence's last step
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

TEST_F(AdsPluginTest, ASequenceThatBlocksWhileOfflineKeepsItsBlock) {
  MakeReadyPlugin();
  platform::Network::SetOffline(true);
  plugin->ShowRewardedAd([] {});
  // The sequence blocks after the notice has begun to appear. Putting back the input state from
  // before the notice would lose this block.
  RunForRealTime(0.1);
  GameManager::BlockInput();
  RunForRealTime(1);
  platform::Network::SetOffline(false);
  RunForRealTime(1);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
}

TEST_F(AdsPluginTest, ASequenceEndingWhileOfflineDoesNotOpenInput) {
  MakeReadyPlugin();
  platform::Network::SetOffline(true);
  plugin->ShowInterstitialAd();
  GameManager::BlockInput();
  Frame();
  // The sequence ends in a routine; the next frame's touches still find input blocked.
  scene_->After(0, [] { GameManager::UnblockInput(); });
  // UnblockInput runs within this frame while the device is still offline, so input must be
  // blocked again or still by the time the frame ends.
  Frame();
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  platform::Network::SetOffline(false);
  Frame();
  EXPECT_FALSE(GeneralSettings::IsBlockInput) << "the sequence released its block meanwhile";
}

TEST_F(AdsPluginTest, TheNoticeAnimationsDoNotReleaseBlocks) {
  MakePlugin();  // its first frame reverts the notice
  GameManager::BlockInput();
  // Lets the notice's closing animation run to its end while a block is held; its completion must
  // not clear that block.
  RunForRealTime(1);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
}

TEST_F(AdsPluginTest, AFailedProviderIsMadeAgainWhenTheConnectionReturns) {
  MakeReadyPlugin();
  platform::Network::SetOffline(true);
  // The plugin does not look at the connection by itself, so this request is what makes it notice
  // that it is offline.
  plugin->ShowInterstitialAd();
  plugin->adsProvider.reset();  // as after a failed creation
  // No replacement is attempted while offline, however many frames pass.
  Frames(3);
  EXPECT_EQ(plugin->adsProvider, nullptr);
  platform::Network::SetOffline(false);
  Frame();
  EXPECT_NE(plugin->adsProvider, nullptr);
}

// --- rewarded videos ---

TEST_F(AdsPluginTest, NoVideoMeansNoPay) {
  MakeReadyPlugin();
  LogRecorder log;
  int paid = 0;
  plugin->ShowRewardedAd([&] { ++paid; });
  // The reward event arrives although no video was shown. It must find no callback from the
  // refused request, and the frames after it give any work queued for the main thread its chance
  // to run.
  mediation.Reward();
  Frames(2);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(mediation.RewardedShows, 0);
  EXPECT_TRUE(log.Has("Reward not ready"));
  EXPECT_FALSE(plugin->RewardedAdIsReady());
}

TEST_F(AdsPluginTest, ARewardFromAnotherThreadIsPaidOnTheMainThread) {
  MakeReadyPlugin();
  mediation.RewardedAvailable = true;
  ASSERT_TRUE(plugin->RewardedAdIsReady());
  // Atomic because a wrong implementation would run the callback on the SDK's thread while this
  // thread reads the values.
  std::atomic<int> paid{0};
  std::atomic<bool> onMain{false};
  plugin->ShowRewardedAd([&] {
    onMain = platform::MainThread::IsMainThread();
    ++paid;
  });
  ASSERT_EQ(mediation.RewardedShows, 1);
  // The reward is handed over to the main thread and runs in the next frame, so the count is still
  // 0 here and becomes 1 after Frame().
  mediation.Reward(/*onWorkerThread=*/true);
  EXPECT_EQ(paid, 0) << "not on the SDK's thread";
  Frame();
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(onMain);
}

// Over the desktop test network, a full-screen ad pauses the app as on a device: the save is
// written when it shows, the attribution connects again when it closes, and a reward from the
// network's worker thread is paid once the game runs again.
TEST_F(AdsPluginTest, AFullScreenAdPausesAndResumesTheApp) {
  platform::testing::ScratchFolder data;
  ASSERT_TRUE(platform::PrefStore::Instance().Open(data.Path()));
  LoadSettings(
      {{"analytics", R"({"attribution": {"apiKey": "TESTKEY0123456789ABCDEFGHIJKLMNO"}})"}});
  platform::TestAdNetwork network;
  // The ad loads after 0.1 seconds, well within the 0.5 seconds run below, and the reward is
  // earned after 1 second of video, within the later 1.2 seconds.
  platform::TestAdNetwork::Config config;
  config.latency = 0.1;
  config.rewardThread = true;
  config.rewardedSeconds = 1;
  network.SetConfig(config);
  // One object plays both SDKs. It has to be in place before MakePlugin, because the provider
  // starts the SDKs in the plugin's first frame.
  platform::BannerAdsSdk::SetInstance(&network);
  platform::MediationAdsSdk::SetInstance(&network);
  Make("Save")->AddComponent<Save>();
  GameObject* attribution = Make("Attribution");
  auto* tenjin = attribution->AddComponent<TenjinAnalytics>();
  // Done before the LogRecorder exists, so a connect at initialization is not recorded and the one
  // found later belongs to the resume.
  tenjin->Initialize();
  MakePlugin();
  RunForRealTime(0.5);
  ASSERT_TRUE(plugin->RewardedAdIsReady());

  auto& prefs = platform::PrefStore::Instance();
  // With the key removed, finding it after the request proves that the pause wrote the save.
  prefs.DeleteKey(Save::SAVE_KEY);
  LogRecorder log;
  int paid = 0;
  plugin->ShowRewardedAd([&paid] { ++paid; });
  EXPECT_TRUE(prefs.HasKey(Save::SAVE_KEY)) << "the save is written on the pause";
  EXPECT_FALSE(log.Has("Attribution connect"));
  RunForRealTime(1.2);
  EXPECT_TRUE(log.Has("TestAds: reward earned"));
  EXPECT_EQ(paid, 0) << "paid while the ad covers the game";
  // Closing the ad resumes the app within this call, so the connect is already logged on the next
  // line, while the payment waits for the next frame.
  network.CloseFullScreen();
  EXPECT_EQ(log.Find("Attribution connect (Android store)").size(), 1u) << "connects on resume";
  Frame();
  EXPECT_EQ(paid, 1);
  // The network is a local object, so the plugin has to be gone before the test returns; the extra
  // frame completes the destruction.
  platform::Destroy(plugin->GetGameObject());
  Frame();
  // Keeps this test's save from being found by later ones.
  prefs.DeleteAll();
}

TEST_F(AdsPluginTest, ARewardOnTheMainThreadIsPaidAtOnce) {
  MakeReadyPlugin();
  mediation.RewardedAvailable = true;
  int paid = 0;
  plugin->ShowRewardedAd([&] { ++paid; });
  // With no argument the event is raised on the calling thread, which is the main one, so the
  // callback runs inside this call and no frame is needed.
  mediation.Reward();
  EXPECT_EQ(paid, 1);
}

TEST_F(AdsPluginTest, OnlyTheLatestCallerIsPaid) {
  MakeReadyPlugin();
  mediation.RewardedAvailable = true;
  int first = 0, second = 0;
  plugin->ShowRewardedAd([&] { ++first; });
  mediation.Reward();
  plugin->ShowRewardedAd([&] { ++second; });
  mediation.Reward();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  // Each request replaces the previous handler. If handlers piled up, the second reward would have
  // paid the first caller twice.
  EXPECT_EQ(mediation.RewardedListenerCount(), 1u);
  // A later reward still pays the latest caller only (its handler stays registered).
  mediation.Reward();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST_F(AdsPluginTest, ARewardWithoutAListenerIsHarmless) {
  MakeReadyPlugin();
  mediation.RewardedAvailable = true;
  plugin->ShowRewardedAd(nullptr);
  // Takes the worker-thread route, so the missing callback must also be tolerated when the queued
  // work runs in the next frame.
  mediation.Reward(true);
  Frame();
  EXPECT_EQ(mediation.RewardedShows, 1);
}

}  // namespace
}  // namespace farm
