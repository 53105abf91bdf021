/*
 * Implements the desktop events and attribution SDKs and the lookup that prefers an installed SDK
 * over them. A logged event moves to the main thread if it came from another one, gets its time
 * there, is traced, and is appended as one JSON line to a data-folder file that is synced after
 * the append. The dependency check answers on a worker thread, which is joined before the next
 * check starts and on destruction. Attribution clients are kept per key and trace the audience and
 * connects they are given.
 */
#include "platform/sdk/analytics/LocalAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/app/Settings.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/store/DataFolder.h"
#include "platform/store/Printable.h"

namespace platform {
namespace {

constexpr std::pair<DependencyStatus, const char*> kStatusNames[] = {
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
};

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Null means the local SDK is used. The pointers are not owned, so an installed SDK must stay
// alive until it is replaced and no caller still uses it.
std::atomic<EventsSdk*> installedEvents{nullptr};
std::atomic<AttributionSdk*> installedAttribution{nullptr};

nlohmann::json ParametersJson(const std::vector<EventParameter>& parameters) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& p : parameters) {
    // The visit keeps each value's JSON type: string, integer or floating point. A repeated name
    // overwrites the earlier value, so the last one wins.
    std::visit([&](const auto& v) { out[p.name] = v; }, p.value);
  }
  return out;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  for (auto& [s, name] : kStatusNames) {
    if (s == status) return name;
  }
  return "UnavailableOther";
}

bool ParseDependencyStatus(std::string_view name, DependencyStatus& status) {
  for (auto& [s, n] : kStatusNames) {
    if (SameText(name, n)) {
      status = s;
      return true;
    }
  }
  // With no match `status` keeps the caller's value.
  return false;
}

const char* AppStoreTypeName(AppStoreType type) {
  return type == AppStoreType::Android ? "Android" : "Unspecified";
}

EventsSdk& EventsSdk::Instance() {
  // Built on the first call, even when another SDK is installed, so a later switch back to null
  // has an instance to return.
  static LocalEventsSdk local;
  if (EventsSdk* sdk = installedEvents.load()) return *sdk;
  return local;
}

void EventsSdk::SetInstance(EventsSdk* sdk) { installedEvents.store(sdk); }

AttributionSdk& AttributionSdk::Instance() {
  static LocalAttributionSdk local;
  if (AttributionSdk* sdk = installedAttribution.load()) return *sdk;
  return local;
}

void AttributionSdk::SetInstance(AttributionSdk* sdk) { installedAttribution.store(sdk); }

// --- events ---

LocalEventsSdk::~LocalEventsSdk() { WaitForChecks(); }

void LocalEventsSdk::SetAudience(const Audience& audience) {
  LogInfo("Analytics: events SDK audience: {0}", audience.Describe());
  nlohmann::json fields = audience.ToJson();
  fields["sdk"] = "events";
  Trace::Write("audience", std::move(fields));
}

void LocalEventsSdk::Configure(const EventsSdkOptions&) {
  // Nothing to set up on the desktop; the options are the real SDK's.
}

void LocalEventsSdk::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  std::string name =
      Settings::Instance().GetString("analytics.local.dependencyStatus", "Available");
  DependencyStatus status = DependencyStatus::Available;
  if (!ParseDependencyStatus(name, status)) {
    LogWarning("analytics.local.dependencyStatus: unknown status \"{0}\"; using UnavailableOther",
               Printable(name));
    // A misspelt setting counts as a failed check, so it cannot pass for Available.
    status = DependencyStatus::UnavailableOther;
  }
  // The earlier check is joined first because assigning to a std::thread that is still joinable
  // ends the program. This call must stay above the lock: it takes the same non-recursive mutex
  // itself.
  WaitForChecks();
  std::lock_guard lock(mutex_);
  // As on a device, the answer comes from another thread.
  check_ = std::thread([done = std::move(done), status] {
    if (done) done(status);
  });
}

void LocalEventsSdk::WaitForChecks() {
  std::thread check;
  {
    std::lock_guard lock(mutex_);
    // Moving the thread out under the lock lets just one caller join it; a second caller finds an
    // empty thread and returns at once. The join then runs without the mutex, so Write can still
    // take it while the check finishes.
    check.swap(check_);
  }
  if (check.joinable()) check.join();
}

void LocalEventsSdk::LogEvent(const std::string& name) { LogEvent(name, {}); }

void LocalEventsSdk::LogEvent(const std::string& name,
                              const std::vector<EventParameter>& parameters) {
  // The time and the file belong to the main thread; events from elsewhere are written there.
  if (!MainThread::IsMainThread()) {
    // Name and parameters are captured by copy because the caller's references may be gone when
    // the queue runs. `this` is a plain pointer, so the SDK must outlive the queued call. The
    // event's time is the moment it runs, not the moment it was logged.
    MainThread::Enqueue([this, name, parameters] { Write(name, parameters); });
    return;
  }
  Write(name, parameters);
}

std::string LocalEventsSdk::EventLine(const std::string& name,
                                      const std::vector<EventParameter>& parameters, double time) {
  // The ordered type keeps name, parameters, time in this sequence; the default JSON object would
  // sort its keys.
  nlohmann::ordered_json line;
  line["name"] = name;
  line["parameters"] = ParametersJson(parameters);
  line["time"] = time;
  // An indent of -1 gives compact output, and line breaks inside strings are escaped, so an event
  // stays on one line. Invalid UTF-8 is replaced instead of making dump throw.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void LocalEventsSdk::Write(const std::string& name, const std::vector<EventParameter>& parameters) {
  // Milliseconds are enough, and keep the lines short.
  double time = std::round(Time::RealtimeSinceStartup() * 1000.0) / 1000.0;
  std::string line = EventLine(name, parameters, time);
  Trace::Write("analytics",
               {{"name", name}, {"parameters", ParametersJson(parameters)}, {"time", time}});
  std::string error;
  bool ok = AppendDataLine(FileName, line, &error);
  std::lock_guard lock(mutex_);
  // Only the first failure in a row warns, so a full disk does not flood the log. A successful
  // write clears the flag, and the next failure warns again.
  if (!ok && !writeFailed_) LogWarning("Analytics: cannot write {0}: {1}", FileName, error);
  writeFailed_ = !ok;
}

bool AppendDataLine(std::string_view fileName, std::string_view line, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  std::string path = DataFolder::FilePath(fileName);
  if (path.empty()) return fail("no data folder or a bad file name");
  // Read access is needed for the pread of the last byte below; O_APPEND puts the written bytes at
  // the current end of the file.
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return fail(path + ": " + std::strerror(errno));
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    char last = '\n';
    // In a 10-byte file this reads offset 9. If that byte is not a newline, the new bytes start
    // with one; an empty file skips the test.
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') bytes += '\n';
  }
  bytes.append(line);
  bytes += '\n';
  size_t done = 0;
  while (done < bytes.size()) {
    // A short write carries on from `done`, and an interrupted one is retried. A return of 0 sets
    // no errno, so it is reported as EIO to keep the loop from spinning.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The text is built before close, which may change errno.
      std::string why = path + ": " + std::strerror(n < 0 ? errno : EIO);
      ::close(fd);
      return fail(why);
    }
    done += static_cast<size_t>(n);
  }
  bool synced = ::fdatasync(fd) == 0;
  std::string why = synced ? std::string() : path + ": " + std::strerror(errno);
  // A close error is reported only when the sync succeeded, so the first cause is the one the
  // caller sees.
  if (::close(fd) != 0 && synced) {
    synced = false;
    why = path + ": " + std::strerror(errno);
  }
  return synced ? true : fail(why);
}

// --- attribution ---

class LocalAttributionSdk::Client : public AttributionClient {
 public:
  void SetAppStoreType(AppStoreType type) override { store_ = type; }
  void SetAudience(const Audience& audience) override {
    LogInfo("Analytics: attribution SDK audience: {0}", audience.Describe());
    nlohmann::json fields = audience.ToJson();
    fields["sdk"] = "attribution";
    Trace::Write("audience", std::move(fields));
  }
  void Connect() override {
    LogInfo("Attribution connect ({0} store)", AppStoreTypeName(store_));
    Trace::Write("attribution", {{"event", "connect"}, {"store", AppStoreTypeName(store_)}});
  }

 private:
  std::atomic<AppStoreType> store_{AppStoreType::Unspecified};
};

LocalAttributionSdk::LocalAttributionSdk() = default;
LocalAttributionSdk::~LocalAttributionSdk() = default;

AttributionClient& LocalAttributionSdk::GetInstance(const std::string& apiKey) {
  std::lock_guard lock(mutex_);
  // A new key gets a null slot that is filled here once. The clients live behind unique_ptr and
  // are not removed, so a returned reference stays valid as long as the SDK object.
  auto& client = clients_[apiKey];
  if (!client) client = std::make_unique<Client>();
  return *client;
}

}  // namespace platform
