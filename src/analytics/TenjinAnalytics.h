#pragma once
#include "analytics/AnalyticsController.h"

namespace farm {

// The sink over the attribution SDK: connects at start and on every return from the background
// (install and session tracking); it sends no events.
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
  // With the key of the setting analytics.attribution.apiKey; none without a key.
  void Connect();
  bool warnedNoKey_ = false;
};

}  // namespace farm
