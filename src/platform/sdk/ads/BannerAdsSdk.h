#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/Audience.h"

namespace platform {

// A banner size in window pixels.
struct BannerAdSize {
  int Width = 0;
  int Height = 0;
};

// One banner of the banner SDK: one ad unit, anchored at the bottom of the screen. The events
// run on the main thread; set them before LoadAd. A view is gone once destroyed (or deleted):
// it sends nothing more.
class BannerAdSdkView {
 public:
  virtual ~BannerAdSdkView() = default;

  std::function<void()> OnAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  // The user tapped the banner and its full-screen page opened; then it closed.
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;

  // Requests an ad (an empty request). A loaded banner shows unless hidden.
  virtual void LoadAd() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual float GetWidthInPixels() const = 0;
  virtual float GetHeightInPixels() const = 0;
};

// The SDK that serves bottom banners.
class BannerAdsSdk {
 public:
  virtual ~BannerAdsSdk() = default;

  // Who the ads are for (child-directed treatment, under the age of consent, the highest ad
  // content rating); applies to every request after it. Set before Initialize.
  virtual void SetRequestConfiguration(const Audience& audience) = 0;
  // Starts the SDK; `onComplete` runs on the main thread once it is ready.
  virtual void Initialize(std::function<void()> onComplete) = 0;
  // The anchored adaptive size for the current orientation at full screen width.
  virtual BannerAdSize AnchoredAdaptiveBannerSize() = 0;
  // A new banner view for `adUnitId` at the bottom of the screen; nothing loads before LoadAd.
  virtual std::unique_ptr<BannerAdSdkView> CreateBottomBanner(const std::string& adUnitId,
                                                              BannerAdSize size) = 0;

  // The SDK in use: the one installed with SetInstance, else the desktop test network.
  static BannerAdsSdk& Instance();
  // Not owned; nullptr goes back to the test network.
  static void SetInstance(BannerAdsSdk* sdk);
};

}  // namespace platform
