#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "ads/IAdsProvider.h"
#include "shell/Singleton.h"

namespace farm {

class AnimationCurveBehaviour;

// The one entry point for ads: banner, interstitials (one per TIMER_INTER seconds) and rewarded
// videos, over the provider the factory makes. While the device is offline it shows the
// no-internet notice and holds the input block.
class AdsPlugin : public Singleton<AdsPlugin> {
 public:
  // The two halves of the no-internet notice: forwards shows it, Revert hides it.
  Handle<AnimationCurveBehaviour> noInternet;
  Handle<AnimationCurveBehaviour> noInternet_2;
  bool isInternet = true;
  // Interstitial cool-down, seconds.
  int TIMER_INTER = 30;
  // None until created, and again none when creation failed.
  std::unique_ptr<IAdsProvider> adsProvider;

  // Seconds counted since the last shown interstitial, and whether one may show now. Shared
  // by every caller.
  static inline float currentTimerInter = 0;
  static inline bool showInter = true;

  void ShowBannerAd();
  void HideBannerAd();
  // With the setting ads.interstitialAfterFirstLevel on, none shows before the first level of
  // the run is done (see LevelDone).
  void ShowInterstitialAd();
  // A level of this run is done (the scene holder calls it before its interstitial).
  void LevelDone() { levelDone_ = true; }
  bool LevelDoneThisRun() const { return levelDone_; }
  // `listener` pays the reward; it runs on the main thread, and only for the latest request.
  void ShowRewardedAd(std::function<void()> listener);
  bool RewardedAdIsReady() const;
  bool Initialized() const;
  // (0, 0) before the provider is ready.
  platform::Vector2 getBannerSize() const;
  void Disable();

  // True while this facade holds the input block for the no-internet notice.
  bool HoldsOfflineBlock() const { return offlineBlock_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Describe(Schema<AdsPlugin>& s);

 private:
  struct NoticeRun {
    Handle<AnimationCurveBehaviour> curve;
    float elapsed = 0;
    bool done = false;
  };

  void InitializeProvider();
  void CheckInternet();
  void SetOfflineBlock(bool on);
  void ShowNotice(bool show);
  Routine InitializeAtEndOfFrame();
  Routine HoldOfflineBlock();
  Routine WatchNotice();

  bool offlineBlock_ = false;
  bool levelDone_ = false;
  std::vector<NoticeRun> noticeRuns_;
  RoutineHandle noticeWatch_;
};

}  // namespace farm
