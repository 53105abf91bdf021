#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ads/BannerAdView.h"
#include "ads/IAdsProvider.h"

namespace farm {

// An interstitial of the banner network's own: statuses only, its load, show and destroy steps
// do nothing.
class InterstitialAdView {
 public:
  enum class InterStatus {
    None = 0,
    Loading = 1,
    Loaded = 2,
    Opening = 3,
    FailedToLoad = 4,
    Closed = 5,
    FailedToShow = 6,
    Showed = 7,
    RecordImpression = 8
  };
  std::string id;
  InterStatus Status = InterStatus::None;
  std::function<void(InterstitialAdView&)> onStatusChangedListener;

  InterstitialAdView(std::string id, std::function<void(InterstitialAdView&)> listener);
  void ChangeStatus(InterStatus status);
  void Load() {}
  void Show() {}
  void Destroy() {}
};

// A rewarded video of the banner network's own: statuses only, like InterstitialAdView.
class RewardedAdView {
 public:
  enum class RewardStatus {
    None = 0,
    Loading = 1,
    Loaded = 2,
    FailedToLoad = 3,
    Closed = 4,
    FailedToShow = 5,
    Showed = 6,
    RecordImpression = 7,
    Opening = 8
  };
  std::string id;
  RewardStatus Status = RewardStatus::None;
  std::function<void(RewardedAdView&)> onStatusChangedListener;

  RewardedAdView(std::string id, std::function<void(RewardedAdView&)> listener);
  void ChangeStatus(RewardStatus status);
  void Load() {}
  void Show(std::function<void()> /*listener*/) {}
  void Destroy() {}
};

// The provider of the banner network alone. It never becomes ready: Initialize starts nothing,
// so the facade forwards it no request and no ad shows.
class AdMobAdsProvider : public IAdsProvider {
 public:
  AdMobAdsProvider();
  ~AdMobAdsProvider() override;

  void Initialize() override {}
  void Disable() override;
  bool Initialized() const override { return init; }
  void ShowBannerAd() override;
  void HideBannerAd() override;
  platform::Vector2 GetBannerAdSize() const override;
  bool BannerAdReady() const override;
  void ShowInterstitialAd() override;
  bool InterstitialAdReady() const override { return true; }
  void ShowRewardedAd(std::function<void()> listener) override;
  bool RewardedAdReady() const override { return true; }

  // Nothing calls these; the first does nothing.
  void LoadBannerAd(const std::string& /*id*/) {}
  void LoadInterstitialAd(const std::string& id);
  void LoadRewardedAd(const std::string& id);

  bool init = false;
  std::shared_ptr<BannerAdView> bannerAdView;
  std::shared_ptr<InterstitialAdView> interstitialAdView;
  std::shared_ptr<RewardedAdView> rewardedAdView;

 private:
  void OnBannerStatusChanged(BannerAdView& view);
  void OnInterstitialStatusChanged(InterstitialAdView& view);
  void OnRewardedStatusChanged(RewardedAdView& view);

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace farm
