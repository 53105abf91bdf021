#include "platform/store/PrefStore.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Printable.h"

namespace platform {
namespace {

using Json = nlohmann::json;
using IntMap = std::map<std::string, int, std::less<>>;
using StringMap = std::map<std::string, std::string, std::less<>>;

// Fills the maps from the file's bytes, or returns false with the reason.
bool ParsePrefs(const std::string& bytes, IntMap& ints, StringMap& strings, std::string& reason) {
  Json doc;
  try {
    doc = Json::parse(bytes);
  } catch (const Json::parse_error& e) {
    reason = e.what();
    return false;
  }
  if (!doc.is_object()) {
    reason = std::string("the top level is ") + doc.type_name() + ", not an object";
    return false;
  }
  for (auto& [member, values] : doc.items()) {
    if (member != "ints" && member != "strings") {
      reason = "unknown member \"" + member + "\"";
      return false;
    }
    if (!values.is_object()) {
      reason = "\"" + member + "\" is " + values.type_name() + ", not an object";
      return false;
    }
  }
  if (auto it = doc.find("ints"); it != doc.end()) {
    for (auto& [key, value] : it->items()) {
      bool fits = false;
      if (value.is_number_unsigned()) {
        fits = value.get<std::uint64_t>() <=
               static_cast<std::uint64_t>(std::numeric_limits<int>::max());
      } else if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        fits = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
      }
      if (!fits) {
        reason = "int \"" + key + "\" holds " + value.dump();
        return false;
      }
      ints[key] = value.get<int>();
    }
  }
  if (auto it = doc.find("strings"); it != doc.end()) {
    for (auto& [key, value] : it->items()) {
      if (!value.is_string()) {
        reason = "string \"" + key + "\" holds " + value.dump();
        return false;
      }
      if (ints.count(key)) {
        reason = "\"" + key + "\" is both an int and a string";
        return false;
      }
      strings[key] = value.get<std::string>();
    }
  }
  return true;
}

// A name beside `path` that nothing uses yet: <path>.corrupt-<unix time>[-n].
std::string AsideName(const std::string& path) {
  std::string base =
      path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string name = base;
  for (int n = 1; PathExists(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

PrefStore& PrefStore::Instance() {
  static PrefStore store;
  return store;
}

bool PrefStore::Open(const std::string& dataDir) {
  std::lock_guard lock(mutex_);
  if (pending_ && !open_) LogWarning("PrefStore: changes made before Open are dropped");
  ints_.clear();
  strings_.clear();
  pending_ = false;
  writeBlocked_ = false;
  warnedNotOpen_ = false;
  open_ = false;
  if (dataDir.empty()) {
    dir_.clear();
    path_.clear();
    LogError("PrefStore: no data folder; values stay in memory only");
    return false;
  }
  dir_ = dataDir;
  while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
  path_ = dir_ + "/prefs.json";
  open_ = true;

  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) {
    LogError("Cannot create data folder {0}: {1}", dir_, ec.message());
    return false;
  }

  std::string bytes;
  std::string reason;
  switch (ReadFileBytes(path_, bytes, &reason)) {
    case ReadFileStatus::Missing:
      return true;
    case ReadFileStatus::Ok: {
      IntMap ints;
      StringMap strings;
      if (ParsePrefs(bytes, ints, strings, reason)) {
        ints_ = std::move(ints);
        strings_ = std::move(strings);
        return true;
      }
      break;
    }
    case ReadFileStatus::Failed:
      break;
  }

  // Keep the damaged file for inspection; it must never be overwritten.
  reason = Printable(reason);
  std::string aside = AsideName(path_);
  if (std::rename(path_.c_str(), aside.c_str()) != 0) {
    int code = errno;
    writeBlocked_ = true;
    LogError(
        "Preference file {0} is corrupt ({1}) and cannot be moved aside to {2}: {3}; "
        "changes will not be saved",
        path_, reason, aside, ErrnoText(code));
    return false;
  }
  LogWarning("Preference file {0} is corrupt ({1}); moved to {2}, starting empty", path_, reason,
             aside);
  return true;
}

bool PrefStore::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::string PrefStore::FilePath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

bool PrefStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return ints_.find(key) != ints_.end() || strings_.find(key) != strings_.end();
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = ints_.find(key);
  return it == ints_.end() ? defaultValue : it->second;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = strings_.find(key);
  return it == strings_.end() ? std::string(defaultValue) : it->second;
}

bool PrefStore::SetInt(std::string_view key, int value) {
  if (!IsValidUtf8(key)) {
    LogError("PrefStore: refused a key that is not valid UTF-8");
    return false;
  }
  std::lock_guard lock(mutex_);
  auto it = ints_.find(key);
  if (it != ints_.end() && it->second == value) return CommitLocked();
  if (auto s = strings_.find(key); s != strings_.end()) strings_.erase(s);
  if (it != ints_.end()) {
    it->second = value;
  } else {
    ints_.emplace(std::string(key), value);
  }
  pending_ = true;
  return CommitLocked();
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
  if (!IsValidUtf8(key)) {
    LogError("PrefStore: refused a key that is not valid UTF-8");
    return false;
  }
  if (!IsValidUtf8(value)) {
    LogError("PrefStore: refused the value of \"{0}\": not valid UTF-8", key);
    return false;
  }
  std::lock_guard lock(mutex_);
  auto it = strings_.find(key);
  if (it != strings_.end() && it->second == value) return CommitLocked();
  if (auto i = ints_.find(key); i != ints_.end()) ints_.erase(i);
  if (it != strings_.end()) {
    it->second = value;
  } else {
    strings_.emplace(std::string(key), std::string(value));
  }
  pending_ = true;
  return CommitLocked();
}

bool PrefStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto i = ints_.find(key); i != ints_.end()) {
    ints_.erase(i);
    pending_ = true;
  }
  if (auto s = strings_.find(key); s != strings_.end()) {
    strings_.erase(s);
    pending_ = true;
  }
  return CommitLocked();
}

bool PrefStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (!ints_.empty() || !strings_.empty()) pending_ = true;
  ints_.clear();
  strings_.clear();
  return CommitLocked();
}

bool PrefStore::Flush() {
  std::lock_guard lock(mutex_);
  return CommitLocked();
}

bool PrefStore::HasPendingWrite() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

bool PrefStore::CommitLocked() { return pending_ ? WriteLocked() : true; }

bool PrefStore::WriteLocked() {
  if (!open_) {
    if (!warnedNotOpen_) LogError("PrefStore: used before Open; changes stay in memory only");
    warnedNotOpen_ = true;
    return false;
  }
  if (writeBlocked_) {
    LogError("Cannot write {0}: the corrupt file there could not be moved aside", path_);
    return false;
  }
  Json doc = {{"ints", ints_}, {"strings", strings_}};
  std::string error;
  if (!WriteFileAtomically(path_, path_ + ".tmp", doc.dump(2) + "\n", &error)) {
    LogError("Cannot write {0}: {1}", path_, error);
    return false;
  }
  pending_ = false;
  return true;
}

}  // namespace platform
