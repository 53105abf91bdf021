#include "analytics/AnalyticsController.h"

#include <cstdio>

namespace farm {

FARM_REGISTER_COMPONENT(AnalyticsController);

std::string AnalyticsValueText(const AnalyticsValue& value) {
  struct Visitor {
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(double v) const {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.17g", v);
      return buffer;
    }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
  };
  return std::visit(Visitor{}, value);
}

void AnalyticsController::Describe(Schema<AnalyticsController>& s) {
  s.Field("analyticsEvents", &AnalyticsController::analyticsEvents);
}

void AnalyticsController::Awake() { Singleton<AnalyticsController>::Awake(); }

void AnalyticsController::LogEvent(const std::string& eventName) {
  LogToSinks(eventName, nullptr);
}

void AnalyticsController::LogEvent(const std::string& eventName,
                                   const AnalyticsParameters& parameters) {
  LogToSinks(eventName, &parameters);
}

void AnalyticsController::LogToSinks(const std::string& eventName,
                                     const AnalyticsParameters* parameters) {
  for (auto& handle : analyticsEvents) {
    AnalyticsEvents* sink = handle.Get();
    if (sink && sink->Ready()) sink->LogEvent(eventName, parameters);
  }
}

void AnalyticsController::LogEventSelectContent() {}

void AnalyticsController::LogEventSelectContent(ShopItemType, const std::string&) {}

Routine AnalyticsController::SessionDuration() { co_return; }

}  // namespace farm
