/*
 * Sets up the events SDK and passes on the events it is given, with parameter values as text.
 * Start launches a dependency check, and its success sets the flag behind Ready. LogEvent does not
 * test that flag; the caller has to ask Ready first.
 */
#include "analytics/FirebaseController.h"

#include "platform/app/Settings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/sdk/analytics/EventsSdk.h"

namespace farm {

FARM_REGISTER_COMPONENT(FirebaseController);

void FirebaseController::Describe(Schema<FirebaseController>& s) {
  s.Base<AnalyticsEvents>("AnalyticsEvents");
}

void FirebaseController::Start() {
  const Settings& settings = Settings::Instance();
  EventsSdk& sdk = EventsSdk::Instance();
  sdk.SetAudience(platform::Audience::FromSettings());
  sdk.Configure({settings.GetString("analytics.events.projectId"),
                 settings.GetString("analytics.events.appId"),
                 settings.GetString("analytics.events.apiKey")});
  // The callback captures this shared pointer instead of the component, so it can still complete
  // after the component is destroyed.
  std::shared_ptr<std::atomic<bool>> init = init_;
  sdk.CheckAndFixDependencies([init](DependencyStatus status) {
    if (status != DependencyStatus::Available) {
      LogError("Could not resolve all analytics dependencies: {0}", DependencyStatusName(status));
      // The flag stays false, so the sink remains not ready.
      return;
    }
    init->store(true);
  });
}

void FirebaseController::LogEvent(const std::string& eventName,
                                  const AnalyticsParameters* parameters) {
  EventsSdk& sdk = EventsSdk::Instance();
  if (parameters) {
    std::vector<EventParameter> sent;
    sent.reserve(parameters->size());
    for (const auto& [key, value] : *parameters) sent.push_back({key, AnalyticsValueText(value)});
    sdk.LogEvent(eventName, sent);
  } else {
    sdk.LogEvent(eventName);
  }
  LogInfo("Analytics event {0}", eventName);
}

}  // namespace farm
