#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/sdk/Audience.h"

namespace platform {

// A value as the events SDK takes it.
using EventParameterValue = std::variant<std::string, long long, double>;

struct EventParameter {
  std::string name;
  EventParameterValue value;
};

// The outcome of the events SDK's check of what it needs on the device.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther
};

// "Available", "UnavailableMissing", ...
const char* DependencyStatusName(DependencyStatus status);
// The status named `name` (case-insensitive); false when there is none.
bool ParseDependencyStatus(std::string_view name, DependencyStatus& status);

// The app's configuration for the events SDK (build settings).
struct EventsSdkOptions {
  std::string projectId;
  std::string appId;
  std::string apiKey;
};

// The events SDK the game logs to. The calls carry no device or user identifier.
class EventsSdk {
 public:
  // The standard select-content event and its two parameters.
  static constexpr const char* EventSelectContent = "select_content";
  static constexpr const char* ParameterContentType = "content_type";
  static constexpr const char* ParameterItemId = "item_id";

  virtual ~EventsSdk() = default;

  // Who the app's users are: a child-directed app collects no advertising identifier and
  // allows no ad personalisation. Set before Configure.
  virtual void SetAudience(const Audience& audience) = 0;
  virtual void Configure(const EventsSdkOptions& options) = 0;
  // Checks, and where it can fixes, what the SDK needs. `done` may run on any thread.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) = 0;

  // The SDK in use: the one installed with SetInstance, else the local stand-in.
  static EventsSdk& Instance();
  // Not owned; nullptr goes back to the local stand-in.
  static void SetInstance(EventsSdk* sdk);
};

}  // namespace platform
