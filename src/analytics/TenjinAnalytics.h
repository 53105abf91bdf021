#pragma once
#include "analytics/AnalyticsController.h"

namespace farm {

// The sink over the attribution SDK: connects at start and on every return from the background
// (install and session tracking); it sends no events. Each connect first tells the SDK the
// audience (audience.*). The setting analytics.attribution.connect false stops every connect.
class TenjinAnalytics : public AnalyticsEvents {
 public:
  bool ready = false;

  bool Ready() const override { return ready; }
  // Connects, then is ready.
  void Initialize() override;
  void LogEvent(const std::string&, const AnalyticsParameters*) override {}

  void OnApplicationPause(bool paused) override;

  static void Describe(Schema<TenjinAnalytics>& s);

 private:
  // With the key of the setting analytics.attribution.apiKey; none without a key or while
  // connects are off.
  void Connect();
  bool warnedNoKey_ = false;
  bool warnedOff_ = false;
};

}  // namespace farm
