/*
 * Turns a network name into a new provider owned by the caller, or throws when the name has none.
 */
#include "ads/AdsProviderFactory.h"

#include <stdexcept>
#include <string>

#include "ads/AdMobAdsProvider.h"
#include "ads/ISAdsProvider.h"

namespace farm {

const char* AdsProviderFactory::NameOf(AdsProviderName name) {
  switch (name) {
    case AdsProviderName::AdMob:
      return "AdMob";
    case AdsProviderName::IS:
      return "IS";
    case AdsProviderName::AdMobInterMediation:
      return "AdMobInterMediation";
  }
  return "Unknown";
}

std::unique_ptr<IAdsProvider> AdsProviderFactory::CreateAdsProvider() const {
  switch (adsProviderName) {
    case AdsProviderName::AdMob:
      return std::make_unique<AdMobAdsProvider>();
    case AdsProviderName::IS:
      return std::make_unique<ISAdsProvider>();
    // AdMobInterMediation ends here and gives "Can't find AdMobInterMediation realisation.";
    // AdsPlugin catches the exception, logs it and goes on without a provider.
    default:
      break;
  }
  throw std::runtime_error(std::string("Can't find ") + NameOf(adsProviderName) + " realisation.");
}

}  // namespace farm
