/*
 * Replaces the ad and analytics SDKs with fakes and builds a live scene around them for tests. The
 * ad fakes count calls and keep the callbacks they are given, and answer only when a test calls a
 * method such as Load, CompleteInitialization or Reward. AdsTest installs the fakes, adds the game
 * manager and the analytics controller, and can build the ads plugin either just created or with
 * both SDKs started. Tests then check counters, live banner views and recorded event names.
 */
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsPlugin.h"
#include "ads/InitializationCheck.h"
#include "analytics/AnalyticsController.h"
#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/core/MainThread.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/sdk/ads/BannerAdsSdk.h"
#include "platform/sdk/ads/MediationAdsSdk.h"
#include "platform/sdk/analytics/EventsSdk.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"
#include "support/EngineFixture.h"
#include "toolkit/AnimationCurveBehaviour.h"

namespace farm::testing {

using platform::BannerAdSdkView;
using platform::BannerAdSize;
using platform::ImpressionData;

class FakeBannerSdk;

// A banner the test answers by hand: Load() / Fail() / Tap().
class FakeBannerView : public BannerAdSdkView {
 public:
  // The SDK pointer is not owned and has to outlive the view, whose destructor edits the SDK's
  // live list.
  FakeBannerView(FakeBannerSdk* sdk, std::string id) : Id(std::move(id)), sdk_(sdk) {}
  ~FakeBannerView() override;

  std::string Id;
  int LoadRequests = 0;
  bool Shown = false;
  bool Destroyed = false;

  void LoadAd() override { ++LoadRequests; }
  void Show() override { Shown = true; }
  void Hide() override { Shown = false; }
  // Only marks the view, which stays in the live list until it is deleted; this is why ShownIds
  // tests both flags.
  void Destroy() override { Destroyed = true; }
  // The same width and height that AnchoredAdaptiveBannerSize reports, so the view and the
  // requested size agree.
  float GetWidthInPixels() const override { return 1920; }
  float GetHeightInPixels() const override { return 90; }

  // The SDK's answers (copies first: a listener may delete this view).
  void Load() {
    Shown = true;  // a loaded banner shows unless hidden
    auto f = OnAdLoaded;
    if (f) f();
  }
  // Unlike Load, leaves Shown as it was.
  void Fail(const std::string& message = "No fill") {
    auto f = OnAdFailedToLoad;
    if (f) f(message);
  }

 private:
  FakeBannerSdk* sdk_;
};

class FakeBannerSdk : public platform::BannerAdsSdk {
 public:
  int Initializations = 0;
  std::function<void()> OnInitialized;
  // What the request configuration was, and how many initializations came before it.
  std::optional<platform::Audience> Audience;
  // -1 means no configuration has arrived; 0 means it came before the first Initialize, and 1 or
  // more that it came after.
  int InitializationsBeforeAudience = -1;

  void SetRequestConfiguration(const platform::Audience& a) override {
    Audience = a;
    InitializationsBeforeAudience = Initializations;
  }
  // Every view made, in order, by ad unit; live views only in `live`.
  std::vector<std::string> Created;
  // Not owned: the caller of CreateBottomBanner owns the view, and the view's destructor removes
  // its entry here.
  std::vector<FakeBannerView*> live;

  void Initialize(std::function<void()> onComplete) override {
    ++Initializations;
    // Kept, not called, so a test can look at the state between start and completion. A second
    // Initialize replaces the first callback.
    OnInitialized = std::move(onComplete);
  }
  void CompleteInitialization() {
    // Called through a copy, so the callback may itself call Initialize and replace the stored
    // one.
    auto f = OnInitialized;
    if (f) f();
  }
  BannerAdSize AnchoredAdaptiveBannerSize() override { return {1920, 90}; }
  std::unique_ptr<BannerAdSdkView> CreateBottomBanner(const std::string& adUnitId,
                                                      BannerAdSize) override {
    Created.push_back(adUnitId);
    auto v = std::make_unique<FakeBannerView>(this, adUnitId);
    live.push_back(v.get());
    return v;
  }
  // The live view of an ad unit, or null.
  FakeBannerView* View(const std::string& id) const {
    // Searches newest first, so if two live views share an ad unit, the later one is returned.
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
      if ((*it)->Id == id) return *it;
    }
    return nullptr;
  }
  // Ad units whose live view is shown now.
  std::vector<std::string> ShownIds() const {
    std::vector<std::string> out;
    for (auto* v : live) {
      if (v->Shown && !v->Destroyed) out.push_back(v->Id);
    }
    return out;
  }
  // Counts views ever made, deleted ones included: making, deleting and remaking one gives 2.
  int CreatedCount(const std::string& id) const {
    return static_cast<int>(std::count(Created.begin(), Created.end(), id));
  }
};

// Defined here because erasing from the live list needs the complete FakeBannerSdk; inline lets
// several sources include the header.
inline FakeBannerView::~FakeBannerView() { std::erase(sdk_->live, this); }

// The mediation SDK, answered by hand.
class FakeMediationSdk : public platform::MediationAdsSdk {
 public:
  std::vector<std::string> InitKeys;
  std::optional<platform::Audience> Audience;
  // Init calls made before the audience was set. It is also 0 while no audience has been set, so
  // check Audience as well.
  size_t InitsBeforeAudience = 0;

  void SetAudienceMetaData(const platform::Audience& a) override {
    Audience = a;
    InitsBeforeAudience = InitKeys.size();
  }
  // Tests set these two flags to choose what the SDK reports as available.
  bool InterstitialReady = false;
  bool RewardedAvailable = false;
  int InterstitialLoads = 0;
  int InterstitialShows = 0;
  int RewardedShows = 0;

  int AddInitializationCompletedListener(std::function<void()> l) override {
    return Add(init_, std::move(l));
  }
  int AddInterstitialLoadFailedListener(std::function<void(int, const std::string&)> l) override {
    return Add(failed_, std::move(l));
  }
  int AddInterstitialClosedListener(std::function<void()> l) override {
    return Add(closed_, std::move(l));
  }
  int AddImpressionSuccessListener(std::function<void(const ImpressionData*)> l) override {
    return Add(impression_, std::move(l));
  }
  int AddRewardedVideoRewardedListener(std::function<void(const std::string&)> l) override {
    return Add(rewarded_, std::move(l));
  }
  // Ids come from one counter shared by the five maps, so erasing an id from each map removes just
  // that listener; an unknown id changes nothing.
  void RemoveListener(int id) override {
    auto drop = [id](auto& m) { m.erase(id); };
    drop(init_);
    drop(failed_);
    drop(closed_);
    drop(impression_);
    drop(rewarded_);
  }
  void Init(const std::string& appKey, const std::vector<platform::MediationAdUnit>&) override {
    // Only the key is recorded; listeners hear nothing until CompleteInitialization is called.
    InitKeys.push_back(appKey);
  }
  bool IsInterstitialReady() override { return InterstitialReady; }
  void LoadInterstitial() override { ++InterstitialLoads; }
  void ShowInterstitial() override {
    ++InterstitialShows;
    // Showing uses up the ready ad, so the fake reports none until the test sets the flag again.
    // The closed event is not sent from here; Close does that.
    InterstitialReady = false;
  }
  bool IsRewardedVideoAvailable() override { return RewardedAvailable; }
  // Counts the show only: RewardedAvailable stays as it is and no reward is given until Reward is
  // called.
  void ShowRewardedVideo() override { ++RewardedShows; }

  // Lets a test see whether rewarded listeners are removed or pile up.
  size_t RewardedListenerCount() const { return rewarded_.size(); }

  // The SDK's events.
  void CompleteInitialization() { Fire(init_); }
  void FailLoad(int code, const std::string& text) { Fire(failed_, code, text); }
  void Close() { Fire(closed_); }
  void Impression(const ImpressionData* data) { Fire(impression_, data); }
  void Reward(bool onWorkerThread = false) {
    if (!onWorkerThread) {
      Fire(rewarded_, std::string("DefaultRewardedVideo"));
      return;
    }
    // Runs the listeners off the test's thread. The join makes Reward return only after they have
    // finished, so the test can read their results without a race.
    std::thread worker([this] { Fire(rewarded_, std::string("DefaultRewardedVideo")); });
    worker.join();
  }

 private:
  template <typename F>
  int Add(std::map<int, std::function<F>>& m, std::function<F> l) {
    // Ids start at 1 and are not reused, so 0 never names a listener.
    m[next_] = std::move(l);
    return next_++;
  }
  template <typename F, typename... A>
  void Fire(const std::map<int, std::function<F>>& m, A... args) {
    // Iterates over a copy, so a listener may add or remove listeners while it runs; one removed
    // during the round is still called in that round. Ids rise with registration, so the calls
    // follow that order.
    auto copy = m;
    for (auto& [id, f] : copy) f(args...);
  }
  int next_ = 1;
  std::map<int, std::function<void()>> init_;
  std::map<int, std::function<void(int, const std::string&)>> failed_;
  std::map<int, std::function<void()>> closed_;
  std::map<int, std::function<void(const ImpressionData*)>> impression_;
  std::map<int, std::function<void(const std::string&)>> rewarded_;
};

// Events sent straight to the events SDK.
class FakeEventsSdk : public platform::EventsSdk {
 public:
  struct Sent {
    std::string name;
    std::vector<platform::EventParameter> parameters;
  };
  std::vector<Sent> Events;
  void SetAudience(const platform::Audience&) override {}
  void Configure(const platform::EventsSdkOptions&) override {}
  void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)> done) override {
    // Answers within the call, so tests have no pending dependency check to complete.
    done(platform::DependencyStatus::Available);
  }
  // Recorded with an empty parameter list, so both overloads share one list in sending order.
  void LogEvent(const std::string& name) override { Events.push_back({name, {}}); }
  void LogEvent(const std::string& name,
                const std::vector<platform::EventParameter>& parameters) override {
    Events.push_back({name, parameters});
  }
};

// Events through the analytics controller.
class RecordingSink : public AnalyticsEvents {
 public:
  std::vector<std::string> Names;
  bool Ready() const override { return true; }
  void Initialize() override {}
  // Keeps the name and ignores the parameters; use FakeEventsSdk where those matter.
  void LogEvent(const std::string& eventName, const AnalyticsParameters*) override {
    Names.push_back(eventName);
  }
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(Names.begin(), Names.end(), name));
  }
};

// The ids differ only in the last digit; LoadSettings writes them as the low, medium and high
// banner units.
constexpr const char* kLow = "ca-app-pub-0000000000000000/1";
constexpr const char* kMedium = "ca-app-pub-0000000000000000/2";
constexpr const char* kHigh = "ca-app-pub-0000000000000000/3";

// A live scene with the game manager, the analytics controller (with a recording sink) and the
// fake SDKs installed; the ad settings name three banner units and an app key.
class AdsTest : public EngineFixture {
 protected:
  AdsTest() {
    // Settings and fakes are installed before the first component is created, so components find
    // them from their first call.
    LoadSettings();
    platform::BannerAdsSdk::SetInstance(&banners);
    platform::MediationAdsSdk::SetInstance(&mediation);
    platform::EventsSdk::SetInstance(&events);
    GoLive();
    Make("GameManager")->AddComponent<GameManager>();
    // Created inactive, so the sink is already in the controller's list when the object is
    // activated.
    GameObject* a = Make("Analytics", nullptr, false);
    auto* controller = a->AddComponent<AnalyticsController>();
    sink = a->AddComponent<RecordingSink>();
    controller->analyticsEvents.push_back(Handle<AnalyticsEvents>(sink));
    a->SetActive(true);
  }

  // The ads settings (an app key, three banner units) and any other settings files.
  static void LoadSettings(std::vector<std::pair<std::string, std::string>> more = {},
                           const std::string& adsExtra = "") {
    // The ads entry goes first, ahead of the caller's files. The text of adsExtra lands inside the
    // top-level object after the banners, so it has to begin with a comma, for example: , "delay":
    // 5
    more.insert(more.begin(),
                {"ads", std::string(R"({"appKey": "0a1b2c3d4", "banners": {"low": ")") + kLow +
                            R"(", "medium": ")" + kMedium + R"(", "high": ")" + kHigh + "\"}" +
                            adsExtra + "}"});
    std::string error;
    EXPECT_TRUE(platform::Settings::Instance().LoadFromTexts(more, &error)) << error;
  }

  // The facade with its two notice parts (scale curves of 0.25 s and 0.4 s, hidden at rest).
  AdsPlugin* MakePlugin() {
    // The root stays inactive until both parts are built and assigned, so the plugin becomes
    // active with its fields set.
    GameObject* root = Make("Ads", nullptr, false);
    plugin = root->AddComponent<AdsPlugin>();
    auto part = [&](const std::string& name, float duration) {
      GameObject* g = Make(name, root);
      // Starts at the curve's Origin, with x and y at 0, so the part is invisible until its
      // animation runs towards full size.
      g->GetTransform().SetLocalScale({0, 0, 1});
      auto* c = g->AddComponent<AnimationCurveBehaviour>();
      c->Type = AnimationCurveType::Scale;
      c->Origin = {0, 0, 1};
      c->Target = {1, 1, 1};
      c->Duration = duration;
      c->IsBlockInput = false;
      return Handle<AnimationCurveBehaviour>(c);
    };
    plugin->noInternet = part("Board", 0.4f);
    plugin->noInternet_2 = part("Backdrop", 0.25f);
    root->SetActive(true);
    return plugin;
  }
  // The facade after its first frame with both SDKs started (banners made, none loaded).
  AdsPlugin* MakeReadyPlugin() {
    MakePlugin();
    // The frame has to come first: completing an SDK that has not been given a callback yet does
    // nothing.
    Frame();
    mediation.CompleteInitialization();
    banners.CompleteInitialization();
    Frame();
    return plugin;
  }
  // 0 while the notice is hidden and 1 when fully open. Needs MakePlugin first, since the plugin
  // pointer is null until then.
  float NoticeScale() const { return plugin->noInternet->GetTransform().LocalScale().x; }

  // Members of the fixture, which the test framework creates anew for each test, so counters and
  // listeners start empty.
  FakeBannerSdk banners;
  FakeMediationSdk mediation;
  FakeEventsSdk events;
  RecordingSink* sink = nullptr;
  AdsPlugin* plugin = nullptr;
};

}  // namespace farm::testing

#include "support/CaseNames.h"
