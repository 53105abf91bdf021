#include "platform/store/PrefStore.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/JsonText.h"
#include "platform/store/Printable.h"

namespace platform {
namespace {

using Json = nlohmann::json;
using IntMap = std::map<std::string, int, std::less<>>;
using StringMap = std::map<std::string, std::string, std::less<>>;

// At most this many bad values are named in the log line.
constexpr size_t kNamedProblems = 5;

// What a prefs.json holds that reads well, and what does not.
struct PrefsRead {
  IntMap ints;
  StringMap strings;
  // Nothing could be read: not JSON, or not an object.
  bool unreadable = false;
  std::vector<std::string> problems;
};

// How a value that does not fit is shown in a message.
std::string Shown(const Json& value) {
  if (value.is_string()) return "the text \"" + Shortened(value.get<std::string>(), 40) + "\"";
  if (value.is_null()) return "null (or a number too large)";
  if (value.is_structured()) return std::string("an ") + value.type_name();
  return Shortened(value.dump(), 40);
}

std::string Quoted(std::string_view key) { return "\"" + Shortened(key, 60) + "\""; }

// Reads every key that holds a value of its kind; each one that does not is a problem of its own
// and leaves the other keys as they are.
PrefsRead ParsePrefs(const std::string& bytes) {
  PrefsRead read;
  std::string reason;
  JsonReadOptions options;
  options.hugeNumbersAsNull = true;
  std::optional<Json> doc = ReadJson(bytes, options, &reason);
  if (!doc) {
    read.unreadable = true;
    read.problems.push_back(reason);
    return read;
  }
  if (!doc->is_object()) {
    read.unreadable = true;
    read.problems.push_back(std::string("the top level is ") + doc->type_name() +
                            ", not an object");
    return read;
  }
  for (auto& [member, values] : doc->items()) {
    if (member != "ints" && member != "strings") {
      read.problems.push_back("unknown member " + Quoted(member));
    } else if (!values.is_object()) {
      read.problems.push_back(Quoted(member) + " is " + values.type_name() + ", not an object");
    }
  }
  if (auto it = doc->find("ints"); it != doc->end() && it->is_object()) {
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
        read.problems.push_back("int " + Quoted(key) + " holds " + Shown(value));
        continue;
      }
      read.ints[key] = value.get<int>();
    }
  }
  if (auto it = doc->find("strings"); it != doc->end() && it->is_object()) {
    for (auto& [key, value] : it->items()) {
      if (!value.is_string()) {
        read.problems.push_back("string " + Quoted(key) + " holds " + Shown(value));
        continue;
      }
      if (read.ints.count(key)) {
        // The int is kept: the game's counters and decorations are ints.
        read.problems.push_back(Quoted(key) + " is both an int and a string");
        continue;
      }
      read.strings[key] = value.get<std::string>();
    }
  }
  return read;
}

// "a; b; c and 4 more"
std::string JoinProblems(const std::vector<std::string>& problems) {
  std::string out;
  for (size_t i = 0; i < problems.size() && i < kNamedProblems; ++i) {
    if (i) out += "; ";
    out += problems[i];
  }
  if (problems.size() > kNamedProblems) {
    out += " and " + std::to_string(problems.size() - kNamedProblems) + " more";
  }
  return out;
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
    LogError("Cannot create data folder {0}: {1}", Shortened(dir_, 200), ec.message());
    return false;
  }

  std::string bytes;
  std::string reason;
  switch (ReadFileBytes(path_, bytes, &reason)) {
    case ReadFileStatus::Missing:
      return true;
    case ReadFileStatus::Ok: {
      PrefsRead read = ParsePrefs(bytes);
      if (read.problems.empty()) {
        ints_ = std::move(read.ints);
        strings_ = std::move(read.strings);
        return true;
      }
      reason = JoinProblems(read.problems);
      if (!read.unreadable)
        return KeepReadableLocked(bytes, std::move(read.ints), std::move(read.strings), reason);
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

bool PrefStore::KeepReadableLocked(const std::string& bytes, IntMap ints, StringMap strings,
                                   const std::string& reason) {
  ints_ = std::move(ints);
  strings_ = std::move(strings);
  // A copy of the file as it was, then at once a whole file of what was read: prefs.json is
  // never missing meanwhile, so a kill loses nothing that read well.
  std::string aside = AsideName(path_);
  std::string error;
  if (!WriteFileAtomically(aside, aside + ".tmp", bytes, &error)) {
    writeBlocked_ = true;
    LogError(
        "Preference file {0} has values that cannot be read ({1}) and cannot be copied aside: "
        "{2}; changes will not be saved",
        path_, reason, error);
    return false;
  }
  pending_ = true;
  WriteLocked();
  LogWarning(
      "Preference file {0} has values that cannot be read ({1}); a copy is kept as {2}; those "
      "keys start from their defaults, {3} other keys are kept",
      path_, reason, aside, ints_.size() + strings_.size());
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
