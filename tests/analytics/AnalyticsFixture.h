#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analytics/AnalyticsController.h"
#include "analytics/FirebaseController.h"
#include "analytics/TenjinAnalytics.h"
#include "platform/app/Settings.h"
#include "platform/sdk/analytics/AttributionSdk.h"
#include "platform/sdk/analytics/EventsSdk.h"
#include "platform/store/DataFolder.h"
#include "platform/store/PrefStore.h"
#include "shell/ShellFixture.h"

namespace farm::testing {

// An events SDK that records what it is given. The dependency check completes when the test
// says so, on a thread of its own, as on a device.
class FakeEventsSdk : public EventsSdk {
 public:
  struct Logged {
    std::string name;
    bool withParameters = false;
    std::vector<EventParameter> parameters;
  };

  void SetAudience(const Audience& a) override {
    audience = a;
    calls.push_back("SetAudience");
  }
  void Configure(const EventsSdkOptions& o) override {
    options = o;
    calls.push_back("Configure");
  }
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override {
    std::lock_guard lock(mutex_);
    calls.push_back("CheckAndFixDependencies");
    pending_ = std::move(done);
  }
  void LogEvent(const std::string& name) override {
    std::lock_guard lock(mutex_);
    logged_.push_back({name, false, {}});
  }
  void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) override {
    std::lock_guard lock(mutex_);
    logged_.push_back({name, true, parameters});
  }

  bool CheckStarted() {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(pending_);
  }
  // Answers the check from another thread and waits for the answer to be taken.
  void Complete(DependencyStatus status) {
    std::function<void(DependencyStatus)> done;
    {
      std::lock_guard lock(mutex_);
      done.swap(pending_);
    }
    ASSERT_TRUE(done) << "no dependency check was started";
    std::thread worker([done, status] { done(status); });
    worker.join();
  }
  std::vector<Logged> Events() {
    std::lock_guard lock(mutex_);
    return logged_;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& e : Events()) out.push_back(e.name);
    return out;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    logged_.clear();
  }

  EventsSdkOptions options;
  std::optional<Audience> audience;
  // The set-up calls, in order.
  std::vector<std::string> calls;

 private:
  std::mutex mutex_;
  std::function<void(DependencyStatus)> pending_;
  std::vector<Logged> logged_;
};

// An attribution SDK that records connects.
class FakeAttributionSdk : public AttributionSdk {
 public:
  class Client : public AttributionClient {
   public:
    void SetAppStoreType(AppStoreType type) override { store = type; }
    void SetAudience(const Audience& a) override { audience = a; }
    void Connect() override {
      ++connects;
      audienceAtConnect.push_back(audience);
    }
    AppStoreType store = AppStoreType::Unspecified;
    std::optional<Audience> audience;
    // What the client had been told at each connect.
    std::vector<std::optional<Audience>> audienceAtConnect;
    int connects = 0;
  };
  AttributionClient& GetInstance(const std::string& apiKey) override {
    keys.push_back(apiKey);
    return clients[apiKey];
  }
  int Connects() const {
    int n = 0;
    for (auto& [key, client] : clients) n += client.connects;
    return n;
  }
  std::vector<std::string> keys;
  std::map<std::string, Client> clients;
};

inline constexpr const char* kAttributionKey = "TESTKEY0123456789ABCDEFGHIJKLMNO";

// A live scene with a preference store and a data folder of its own, the analytics settings and
// the fake SDKs installed.
class AnalyticsTest : public ShellTest {
 protected:
  AnalyticsTest() {
    EXPECT_TRUE(PrefStore::Instance().Open(data_.Path()));
    EXPECT_TRUE(DataFolder::Set(data_.Path()));
    LoadSettings(std::string(R"({"attribution": {"apiKey": ")") + kAttributionKey + R"("},
                   "events": {"projectId": "p", "appId": "a", "apiKey": "k"}})");
    EventsSdk::SetInstance(&events_);
    AttributionSdk::SetInstance(&attribution_);
    GoLive();
  }
  static void LoadSettings(const std::string& analytics,
                           std::vector<std::pair<std::string, std::string>> more = {}) {
    more.insert(more.begin(), {"analytics", analytics});
    ASSERT_TRUE(Settings::Instance().LoadFromTexts(more));
  }

  // "Analytics" with the controller and its sinks on the children "Events" and "Attribution".
  // With `ready`, the events SDK's check has answered Available.
  AnalyticsController* MakeController(bool ready = true, const std::string& name = "Analytics") {
    GameObject* root = Make(name, nullptr, false);
    auto* controller = root->AddComponent<AnalyticsController>();
    eventsSink_ = Make("Events", root)->AddComponent<FirebaseController>();
    attributionSink_ = Make("Attribution", root)->AddComponent<TenjinAnalytics>();
    controller->analyticsEvents = {Handle<AnalyticsEvents>(eventsSink_),
                                   Handle<AnalyticsEvents>(attributionSink_)};
    root->SetActive(true);
    Frame();  // the sinks' first frame starts the dependency check
    if (ready) events_.Complete(DependencyStatus::Available);
    return controller;
  }

  ScratchFolder data_;
  FakeEventsSdk events_;
  FakeAttributionSdk attribution_;
  FirebaseController* eventsSink_ = nullptr;
  TenjinAnalytics* attributionSink_ = nullptr;
};

// The parameters of a logged event as text, by name.
inline std::map<std::string, std::string> TextParameters(const FakeEventsSdk::Logged& e) {
  std::map<std::string, std::string> out;
  for (auto& p : e.parameters) {
    if (auto* s = std::get_if<std::string>(&p.value)) {
      out[p.name] = *s;
    } else {
      out[p.name] = "<not text>";
    }
  }
  return out;
}

}  // namespace farm::testing
