/*
 * Connects to the attribution SDK at initialization and on each resume, unless the settings turn
 * connects off or hold no API key.
 */
#include "analytics/TenjinAnalytics.h"

#include "platform/app/Settings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/sdk/analytics/AttributionSdk.h"

namespace farm {

FARM_REGISTER_COMPONENT(TenjinAnalytics);

void TenjinAnalytics::Describe(Schema<TenjinAnalytics>& s) {
  s.Base<AnalyticsEvents>("AnalyticsEvents");
}

void TenjinAnalytics::Initialize() {
  Connect();
  // Set even when Connect returned early, so later resumes try again and read the settings afresh.
  ready = true;
}

void TenjinAnalytics::OnApplicationPause(bool paused) {
  if (!paused && ready) Connect();
}

void TenjinAnalytics::Connect() {
  // An absent setting counts as true.
  if (!Settings::Instance().GetBool("analytics.attribution.connect", true)) {
    if (!warnedOff_) {
      LogInfo("Analytics: attribution connects are off (analytics.attribution.connect)");
    }
    warnedOff_ = true;
    return;
  }
  std::string key = Settings::Instance().GetString("analytics.attribution.apiKey");
  if (key.empty()) {
    if (!warnedNoKey_) LogWarning("Analytics: analytics.attribution.apiKey is not set; no connect");
    warnedNoKey_ = true;
    return;
  }
  AttributionClient& client = AttributionSdk::Instance().GetInstance(key);
  client.SetAppStoreType(AppStoreType::Android);
  // The audience has to be set before Connect, so that the connect already goes out under it.
  client.SetAudience(Audience::FromSettings());
  client.Connect();
}

}  // namespace farm
