/*
 * Sends ad events to analytics by two routes: the interstitial load goes through the analytics
 * controller, the impression straight to the events SDK.
 */
#include "ads/AdsAnalytics.h"

#include "analytics/AnalyticsController.h"
#include "platform/sdk/analytics/EventsSdk.h"

namespace farm {

void AdsAnalytics::LogLoadInter() { AnalyticsController::Instance().LogEvent("load_inter"); }

// The names cross over here: ad_unit_name takes InstanceName, while AdUnit goes out as ad_format.
// The currency is fixed, so Revenue is reported as US dollars.
void AdsAnalytics::LogAdImpression(const platform::ImpressionData& data) {
  platform::EventsSdk::Instance().LogEvent("ad_impression",
                                           {{"ad_platform", std::string("ironSource")},
                                            {"ad_source", data.AdNetwork},
                                            {"ad_unit_name", data.InstanceName},
                                            {"ad_format", data.AdUnit},
                                            {"currency", std::string("USD")},
                                            {"value", data.Revenue}});
}

Component& AdsAnalytics::RoutineHost() { return AnalyticsController::Instance(); }

}  // namespace farm
