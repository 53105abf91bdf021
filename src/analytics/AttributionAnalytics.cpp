/*
 * Connects to the attribution SDK at initialization and on each return from the background,
 * provided an API key is set.
 */
#include "analytics/AttributionAnalytics.h"

#include "platform/app/Settings.h"
#include "platform/sdk/analytics/AttributionSdk.h"

namespace farm {

FARM_REGISTER_COMPONENT(AttributionAnalytics);

void AttributionAnalytics::Describe(Schema<AttributionAnalytics>& s) {
  s.Base<AnalyticsEvents>("AnalyticsEvents");
}

void AttributionAnalytics::Initialize() {
  Connect();
  ready = true;
}

void AttributionAnalytics::OnApplicationPause(bool paused) {
  // A resume before Initialize is ignored, so the first connect is made there.
  if (!paused && ready) Connect();
}

void AttributionAnalytics::Connect() {
  std::string key = Settings::Instance().GetString("analytics.attribution.apiKey");
  if (key.empty()) {
    // Connect runs on every resume; the flag limits the warning to one.
    if (!warnedNoKey_) LogWarning("Analytics: analytics.attribution.apiKey is not set; no connect");
    warnedNoKey_ = true;
    return;
  }
  AttributionClient& client = AttributionSdk::Instance().GetInstance(key);
  client.SetAppStoreType(AppStoreType::Android);
  client.Connect();
}

}  // namespace farm
