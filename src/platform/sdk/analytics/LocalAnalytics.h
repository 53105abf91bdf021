#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/sdk/analytics/AttributionSdk.h"
#include "platform/sdk/analytics/EventsSdk.h"

namespace platform {

// The desktop events SDK: every event becomes one JSON line {"name", "parameters", "time"} (time:
// real seconds since start, to the millisecond) appended to analytics.jsonl in the data folder and
// written to the trace (kind "analytics"). The dependency check completes on a worker thread with
// the status named by the setting analytics.local.dependencyStatus (default "Available"). The
// audience it is given is logged and traced (kind "audience", sdk "events").
class LocalEventsSdk : public EventsSdk {
 public:
  static constexpr const char* FileName = "analytics.jsonl";

  ~LocalEventsSdk() override;

  void SetAudience(const Audience& audience) override;
  void Configure(const EventsSdkOptions& options) override;
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) override;

  // Waits for a dependency check in flight.
  void WaitForChecks();

  // The JSON line of one event (without the newline).
  static std::string EventLine(const std::string& name,
                               const std::vector<EventParameter>& parameters, double time);

 private:
  void Write(const std::string& name, const std::vector<EventParameter>& parameters);

  std::mutex mutex_;
  std::thread check_;
  bool writeFailed_ = false;
};

// The desktop attribution SDK: a connect is logged ("Attribution connect") and traced (kind
// "attribution"), and so is the audience a client is given (kind "audience", sdk
// "attribution"); the key is never written anywhere.
class LocalAttributionSdk : public AttributionSdk {
 public:
  LocalAttributionSdk();
  ~LocalAttributionSdk() override;
  AttributionClient& GetInstance(const std::string& apiKey) override;

 private:
  class Client;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Client>> clients_;
};

// Appends `line` and a newline to a data-folder file in one write. When the file's last line was
// cut short (a crash mid-write), a newline goes first so the new line stands on its own. False
// (with `error`) when the file cannot be written.
bool AppendDataLine(std::string_view fileName, std::string_view line, std::string* error);

}  // namespace platform
