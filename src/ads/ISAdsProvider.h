#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/BannerAdView.h"
#include "ads/IAdsProvider.h"
#include "platform/sdk/ads/MediationAdsSdk.h"

namespace farm {

// The provider the game uses: interstitials and rewarded videos from the mediation SDK, the
// bottom banner from three banner views (low, medium, high priority), of which the best loaded
// one shows. Failed loads retry on timers: 40 s for a banner, 20 s for an interstitial.
class ISAdsProvider : public IAdsProvider {
 public:
  static constexpr int NONE_BANNER_PRIORITY = -1;

  // Set once the mediation SDK has been started, and again once the banners exist.
  bool init = false;
  // Index = priority; none until the banner SDK is ready.
  std::optional<std::vector<std::shared_ptr<BannerAdView>>> bannerAdViews;
  int currentBannerPriority = NONE_BANNER_PRIORITY;
  // The rewarded handler registered with the SDK (its listener id), or 0.
  int action = 0;

  ISAdsProvider();
  ~ISAdsProvider() override;

  void Initialize() override;
  void Disable() override;
  bool Initialized() const override { return init; }
  void ShowBannerAd() override;
  void HideBannerAd() override;
  platform::Vector2 GetBannerAdSize() const override;
  bool BannerAdReady() const override;
  void ShowInterstitialAd() override;
  bool InterstitialAdReady() const override;
  void ShowRewardedAd(std::function<void()> listener) override;
  bool RewardedAdReady() const override;

  // Asks for an interstitial unless one is ready.
  void LoadInterstitial();
  // Makes the banner views, one per ad unit, priority = index. Throws on an empty list.
  void CreateBanners(const std::vector<std::string>& ids);
  void OnBannerAdViewStatusChanged(BannerAdView& view);

  // The configured banner ad units, low to high; units left empty in the settings are skipped.
  static std::vector<std::string> BannerIds();

 private:
  void OnMediationInitialized();
  void OnBannersInitialized();
  void OnInterstitialLoadFailed(int code, const std::string& description);
  void OnInterstitialClosed();
  void OnImpressionSuccess(const platform::ImpressionData* data);
  BannerAdView* InUse() const;

  // The SDK in use when the provider was made.
  platform::MediationAdsSdk* mediation_;
  std::vector<int> listeners_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace farm
