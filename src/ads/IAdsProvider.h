#pragma once
#include <functional>

#include "platform/core/Math.h"

namespace farm {

// One ad network behind the facade: banners, interstitials and rewarded videos.
class IAdsProvider {
 public:
  virtual ~IAdsProvider() = default;

  // Starts the provider's SDKs and ad loading; may complete later through SDK callbacks.
  virtual void Initialize() = 0;
  // Destroys the provider's banners.
  virtual void Disable() = 0;
  // The provider accepts show requests.
  virtual bool Initialized() const = 0;
  virtual void ShowBannerAd() = 0;
  virtual void HideBannerAd() = 0;
  // Width and height of the current banner in pixels.
  virtual platform::Vector2 GetBannerAdSize() const = 0;
  virtual bool BannerAdReady() const = 0;
  // Shows a loaded interstitial and then clears AdsPlugin::showInter; otherwise nothing.
  virtual void ShowInterstitialAd() = 0;
  virtual bool InterstitialAdReady() const = 0;
  // Shows a rewarded video if one is available; `listener` runs each time the network reports
  // the reward as earned. Without a video, nothing (the listener is not called).
  virtual void ShowRewardedAd(std::function<void()> listener) = 0;
  virtual bool RewardedAdReady() const = 0;
};

}  // namespace farm
