/*
 * Passes button presses on to the ads plugin and switches the network's offline flag. It keeps no
 * ad state beyond a count of paid rewards.
 */
#include "ads/AdsProbe.h"

#include "ads/AdsPlugin.h"
#include "platform/app/Network.h"
#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(AdsProbe);

void AdsProbe::Describe(Schema<AdsProbe>& s) {
  s.Method("ShowInterstitial", &AdsProbe::ShowInterstitial)
      .Method("ShowRewarded", &AdsProbe::ShowRewarded)
      .Method("ShowBanner", &AdsProbe::ShowBanner)
      .Method("HideBanner", &AdsProbe::HideBanner)
      .Method("GoOffline", &AdsProbe::GoOffline)
      .Method("GoOnline", &AdsProbe::GoOnline);
}

void AdsProbe::ShowInterstitial() { AdsPlugin::Instance().ShowInterstitialAd(); }

void AdsProbe::ShowRewarded() {
  // The reward may come after this component is gone, so the callback holds a handle and counts
  // only if it still resolves.
  Handle<AdsProbe> self(this);
  AdsPlugin::Instance().ShowRewardedAd([self] {
    if (AdsProbe* probe = self.Get()) LogInfo("AdsProbe: reward {0}", ++probe->rewards_);
  });
}

void AdsProbe::ShowBanner() { AdsPlugin::Instance().ShowBannerAd(); }
void AdsProbe::HideBanner() { AdsPlugin::Instance().HideBannerAd(); }

// The ads plugin is not told; it asks Network::IsReachable itself when an interstitial or rewarded
// ad is requested.
void AdsProbe::GoOffline() {
  LogInfo("AdsProbe: offline");
  platform::Network::SetOffline(true);
}

void AdsProbe::GoOnline() {
  LogInfo("AdsProbe: online");
  platform::Network::SetOffline(false);
}

}  // namespace farm
