#pragma once
#include "platform/sdk/ads/MediationAdsSdk.h"
#include "shell/Common.h"

namespace farm {

// What the ads code reports to analytics, in one place.
struct AdsAnalytics {
  // "load_inter", through the analytics controller.
  static void LogLoadInter();
  // "ad_impression" with its six parameters, straight to the events SDK.
  static void LogAdImpression(const platform::ImpressionData& data);
  // The component that runs the provider's ads-load routine: the analytics controller.
  static Component& RoutineHost();
};

}  // namespace farm
