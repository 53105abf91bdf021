#pragma once
#include <memory>

#include "ads/IAdsProvider.h"

namespace farm {

// Makes the provider for a network name.
class AdsProviderFactory {
 public:
  enum class AdsProviderName { AdMob = 0, IS = 1, AdMobInterMediation = 2 };

  AdsProviderName adsProviderName;

  explicit AdsProviderFactory(AdsProviderName name) : adsProviderName(name) {}

  // Throws std::runtime_error "Can't find <name> realisation." for a name without a provider.
  std::unique_ptr<IAdsProvider> CreateAdsProvider() const;

  static const char* NameOf(AdsProviderName name);
};

}  // namespace farm
