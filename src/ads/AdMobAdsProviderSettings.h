#pragma once
#include <string>

namespace farm {

// The three banner ad units of the app, from the build settings ads.banners.low / medium / high.
struct AdMobAdsProviderSettings {
  static std::string LOW_BANNER_AD_ID();
  static std::string MEDIUM_BANNER_AD_ID();
  static std::string HIGH_BANNER_AD_ID();
  // The mediation network's app key (ads.appKey).
  static std::string AppKey();
};

}  // namespace farm
