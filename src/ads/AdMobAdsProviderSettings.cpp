/*
 * Looks up the banner ids and the app key in the settings under fixed keys. Nothing is cached
 * here, so each call asks the settings again.
 */
#include "ads/AdMobAdsProviderSettings.h"

#include "platform/app/Settings.h"

namespace farm {

std::string AdMobAdsProviderSettings::LOW_BANNER_AD_ID() {
  return platform::Settings::Instance().GetString("ads.banners.low");
}
std::string AdMobAdsProviderSettings::MEDIUM_BANNER_AD_ID() {
  return platform::Settings::Instance().GetString("ads.banners.medium");
}
std::string AdMobAdsProviderSettings::HIGH_BANNER_AD_ID() {
  return platform::Settings::Instance().GetString("ads.banners.high");
}
std::string AdMobAdsProviderSettings::AppKey() {
  return platform::Settings::Instance().GetString("ads.appKey");
}

}  // namespace farm
