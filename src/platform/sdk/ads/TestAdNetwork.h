#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/sdk/ads/BannerAdsSdk.h"
#include "platform/sdk/ads/MediationAdsSdk.h"

namespace platform {

class GameObject;
class TestBannerAdView;

// The desktop stand-in for both ad SDKs. It draws its ads itself, over everything (the fade
// included), as scene objects under "TestAds": labelled banners at the bottom edge
// (TestAds/Banners/<ad unit>), and full-screen interstitials (TestAds/Interstitial) and
// rewarded videos (TestAds/Rewarded) with a close button (.../Close). While a full-screen ad
// shows the app is paused as on a device: the game's time and sound stand still, the main-thread
// queue waits, and the components get OnApplicationPause(true), then OnApplicationPause(false)
// when it closes. The ad's own clock is real time, which a headless run steps like every other
// clock. What the providers say about the audience is logged and traced (kind "audience").
//
// Loads, fill and callbacks follow the settings ads.* (read at each decision; see docs/ads.md).
class TestAdNetwork : public BannerAdsSdk, public MediationAdsSdk {
 public:
  static constexpr const char* RootName = "TestAds";
  static constexpr const char* InterstitialPath = "TestAds/Interstitial";
  static constexpr const char* InterstitialClosePath = "TestAds/Interstitial/Close";
  static constexpr const char* RewardedPath = "TestAds/Rewarded";
  static constexpr const char* RewardedClosePath = "TestAds/Rewarded/Close";
  static constexpr const char* BannersPath = "TestAds/Banners";
  // The placement the rewarded event names.
  static constexpr const char* RewardedPlacement = "DefaultRewardedVideo";
  static constexpr int NoFillCode = 509;

  // What the settings say; a missing key gives the default written here.
  struct Config {
    double bannerFill = 1;
    double interstitialFill = 1;
    double rewardedFill = 1;
    double latency = 0.5;                    // seconds from a request to its answer
    int failLoads = 0;                       // the first N loads of each kind fail
    std::optional<double> revenue = 0.0015;  // per impression; none: impressions carry no data
    bool rewardThread = false;               // the rewarded event runs on a worker thread
    double interstitialCloseSeconds = 2;     // until the close button appears (at most 5)
    double rewardedSeconds = 5;              // the countdown before the reward and the close button
    bool reward = true;                      // a watched video reports its reward
    std::optional<double> autoCloseSeconds;  // full-screen ads close on their own after this
    double rewardedRetrySeconds = 10;        // a rewarded load that failed tries again after this
    static Config FromSettings();
  };

  enum class FullScreen { None, Interstitial, Rewarded };

  TestAdNetwork();
  ~TestAdNetwork() override;
  TestAdNetwork(const TestAdNetwork&) = delete;
  TestAdNetwork& operator=(const TestAdNetwork&) = delete;

  // The network both SDK interfaces fall back to.
  static TestAdNetwork& Default();

  // Fixes the configuration instead of reading the settings (tests).
  void SetConfig(const Config& config) { fixedConfig_ = config; }
  Config CurrentConfig() const;

  // --- banner SDK ---
  void SetRequestConfiguration(const Audience& audience) override;
  void Initialize(std::function<void()> onComplete) override;
  BannerAdSize AnchoredAdaptiveBannerSize() override;
  std::unique_ptr<BannerAdSdkView> CreateBottomBanner(const std::string& adUnitId,
                                                      BannerAdSize size) override;

  // --- mediation SDK ---
  void SetAudienceMetaData(const Audience& audience) override;
  int AddInitializationCompletedListener(std::function<void()> listener) override;
  int AddInterstitialLoadFailedListener(
      std::function<void(int errorCode, const std::string& description)> listener) override;
  int AddInterstitialClosedListener(std::function<void()> listener) override;
  int AddImpressionSuccessListener(
      std::function<void(const ImpressionData* data)> listener) override;
  int AddRewardedVideoRewardedListener(
      std::function<void(const std::string& placement)> listener) override;
  void RemoveListener(int id) override;
  void Init(const std::string& appKey, const std::vector<MediationAdUnit>& adUnits) override;
  bool IsInterstitialReady() override { return interstitialReady_; }
  void LoadInterstitial() override;
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() override { return rewardedAvailable_; }
  void ShowRewardedVideo() override;

  // --- state, for tests and tools ---
  FullScreen Showing() const { return showing_; }
  bool Closable() const { return closable_; }
  // What the close button does.
  void CloseFullScreen();
  // Banner views alive (not destroyed).
  size_t BannerViewCount() const { return banners_.size(); }
  // Banners loaded and shown now, by ad unit.
  std::vector<std::string> VisibleBanners() const;
  bool MediationInitialized() const { return mediationReady_; }
  // What each SDK was told last, if anything.
  const std::optional<Audience>& BannerAudience() const { return bannerAudience_; }
  const std::optional<Audience>& MediationAudience() const { return mediationAudience_; }

  // One step of the network's clock (the TestAds object's tick runs it every frame).
  void Tick();

 private:
  friend class TestBannerAdView;
  struct Pending {
    double due;
    uint64_t seq;
    std::function<void()> action;
  };
  void After(double seconds, std::function<void()> action);
  bool Fills(int kind, double fill);
  GameObject* Root();
  GameObject* BannersRoot();
  GameObject* FullScreenView(FullScreen kind);
  void ShowFullScreen(FullScreen kind);
  // Stops or restarts the game (time, sound, the main-thread queue); `notify` sends the
  // components the app's pause or resume notice.
  void SetGamePaused(bool paused, bool notify = true);
  void RequestRewarded();
  void SendImpression(const char* adUnit);
  void SendReward();
  void UpdateCountdown(double now);
  void Unregister(TestBannerAdView* view);

  std::optional<Config> fixedConfig_;
  std::vector<Pending> pending_;
  uint64_t pendingSeq_ = 0;
  std::mt19937_64 rng_{20240611};
  int loads_[3] = {0, 0, 0};

  Handle<GameObject> root_;
  std::vector<TestBannerAdView*> banners_;
  std::map<std::string, int> bannerColours_;

  template <typename F>
  using Listeners = std::vector<std::pair<int, std::function<F>>>;
  int nextListener_ = 1;
  Listeners<void()> initListeners_;
  Listeners<void(int, const std::string&)> loadFailedListeners_;
  Listeners<void()> closedListeners_;
  Listeners<void(const ImpressionData*)> impressionListeners_;
  mutable std::mutex rewardedMutex_;
  Listeners<void(const std::string&)> rewardedListeners_;

  bool mediationStarted_ = false;
  bool mediationReady_ = false;
  bool interstitialLoading_ = false;
  bool interstitialReady_ = false;
  bool rewardedLoading_ = false;
  bool rewardedAvailable_ = false;

  FullScreen showing_ = FullScreen::None;
  bool closable_ = false;
  bool rewardSent_ = false;
  double shownAt_ = 0;
  bool pausedGame_ = false;
  std::optional<Audience> bannerAudience_;
  std::optional<Audience> mediationAudience_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
