/*
 * Keeps two maps in memory, one of ints and one of strings, and mirrors them as one JSON file.
 * Open fills the maps; a setter changes them under mutex_ and raises pending_. It then either
 * writes the file before returning or, in deferred mode, leaves that to Commit, which serialises
 * the maps for the writer thread. A deferred write passes from pending_ to hasQueued_ to writing_
 * to syncing_, and a failed one goes back to pending_. Methods ending in Locked expect mutex_ to
 * be held, and the mutex is not recursive, so they must not call the public ones.
 */
#include "platform/store/PrefStore.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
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
  // One entry for each bad value or member; only an empty list lets Open take the file without
  // keeping a copy aside.
  std::vector<std::string> problems;
};

// How a value that does not fit is shown in a message.
std::string Shown(const Json& value) {
  if (value.is_string()) return "the text \"" + Shortened(value.get<std::string>(), 40) + "\"";
  // Both cases look alike here because ParsePrefs has oversized numbers read as null.
  if (value.is_null()) return "null (or a number too large)";
  // "an" fits both structured type names, array and object.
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
  // Without this a single 1e999 would fail the whole parse and cost every other key.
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
  // This pass only reports members that are unknown or not objects; the two blocks below look up
  // the good ones themselves.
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
      // Unsigned is tested first because is_number_integer is true for it as well:
      // 18446744073709551615 read as int64_t would become -1 and seem to fit. Fractions such as
      // 1.5 match neither branch and stay unfit.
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
      // Works only because the ints were read first.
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
  // Seven problems give the first five and "and 2 more".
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
  // A second file set aside within the same second gets "-1", the next "-2".
  for (int n = 1; PathExists(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

PrefStore& PrefStore::Instance() {
  static PrefStore store;
  return store;
}

PrefStore::~PrefStore() {
  // Must come before stopWriter_ is raised, as the flush needs a running writer.
  if (Deferred()) Flush();
  std::thread writer;
  {
    std::lock_guard lock(mutex_);
    stopWriter_ = true;
    // Moved out so that the join happens without mutex_, which the writer has to take before it
    // can see stopWriter_ and leave.
    writer = std::move(writer_);
  }
  wake_.notify_all();
  if (writer.joinable()) writer.join();
}

bool PrefStore::Open(const std::string& dataDir) {
  // A deferred write still on its way belongs to the folder opened before.
  WaitForWrites();
  std::lock_guard lock(mutex_);
  changed_.clear();
  lastWriteFailed_ = false;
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
  // Set before the folder is created: if that fails, Open returns false but later changes still
  // try to write instead of being refused as not open.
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
      // No file yet is a normal start; prefs.json first appears with the first write.
      return true;
    case ReadFileStatus::Ok: {
      PrefsRead read = ParsePrefs(bytes);
      if (read.problems.empty()) {
        ints_ = std::move(read.ints);
        strings_ = std::move(read.strings);
        return true;
      }
      reason = JoinProblems(read.problems);
      // Some keys were read, so the file is copied and rewritten; an unreadable one leaves the
      // switch and is moved aside whole, like one whose reading failed.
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
    // Saved at once, since the calls that follow may change errno.
    int code = errno;
    // From here WriteLocked and Commit refuse to write, so the file in place is not replaced until
    // another Open clears the flag.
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

// Loads what was read before touching the disk, so the values can be used even when the copy fails
// and writing is blocked.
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
  // Raised by hand because no setter ran; WriteLocked clears it on success, and after a failure it
  // makes the next commit try again.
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
  // The maps compare with std::less<>, so a string_view is looked up without building a
  // std::string.
  auto it = ints_.find(key);
  return it == ints_.end() ? defaultValue : it->second;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = strings_.find(key);
  return it == strings_.end() ? std::string(defaultValue) : it->second;
}

bool PrefStore::SetInt(std::string_view key, int value) {
  // DocumentLocked's dump throws on invalid UTF-8, so one bad key let in here would break every
  // later write.
  if (!IsValidUtf8(key)) {
    LogError("PrefStore: refused a key that is not valid UTF-8");
    return false;
  }
  std::lock_guard lock(mutex_);
  auto it = ints_.find(key);
  // An equal value is not a change, but CommitLocked still retries an earlier write that failed.
  if (it != ints_.end() && it->second == value) return deferred_ || CommitLocked();
  // A key lives in one map only; erasing from strings_ leaves the iterator into ints_ valid.
  if (auto s = strings_.find(key); s != strings_.end()) strings_.erase(s);
  if (it != ints_.end()) {
    it->second = value;
  } else {
    ints_.emplace(std::string(key), value);
  }
  NoteChangeLocked(key);
  return deferred_ || CommitLocked();
}

bool PrefStore::SetString(std::string_view key, std::string_view value) {
  if (!IsValidUtf8(key)) {
    LogError("PrefStore: refused a key that is not valid UTF-8");
    return false;
  }
  // Checked for the same reason as the key: the value goes through dump too.
  if (!IsValidUtf8(value)) {
    LogError("PrefStore: refused the value of \"{0}\": not valid UTF-8", key);
    return false;
  }
  std::lock_guard lock(mutex_);
  auto it = strings_.find(key);
  if (it != strings_.end() && it->second == value) return deferred_ || CommitLocked();
  if (auto i = ints_.find(key); i != ints_.end()) ints_.erase(i);
  if (it != strings_.end()) {
    it->second = value;
  } else {
    strings_.emplace(std::string(key), std::string(value));
  }
  NoteChangeLocked(key);
  return deferred_ || CommitLocked();
}

bool PrefStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto i = ints_.find(key); i != ints_.end()) {
    ints_.erase(i);
    NoteChangeLocked(key);
  }
  if (auto s = strings_.find(key); s != strings_.end()) {
    strings_.erase(s);
    NoteChangeLocked(key);
  }
  // Deleting an absent key marks nothing, so with nothing else pending no write happens and the
  // result is true.
  return deferred_ || CommitLocked();
}

bool PrefStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  // The keys are noted before the maps are cleared, as the names come from them; an empty store
  // notes nothing and so writes nothing.
  for (auto& [key, value] : ints_) NoteChangeLocked(key);
  for (auto& [key, value] : strings_) NoteChangeLocked(key);
  ints_.clear();
  strings_.clear();
  return deferred_ || CommitLocked();
}

bool PrefStore::Flush() {
  // Runs without mutex_, because Commit and WaitForWrites each take it themselves.
  if (Deferred()) {
    Commit();
    bool ok = WaitForWrites();
    std::unique_lock lock(mutex_);
    written_.wait(lock, [this] { return !syncing_; });
    // The pending_ test also catches the case where Commit handed nothing over, such as a store
    // that is not open.
    return ok && !pending_;
  }
  std::lock_guard lock(mutex_);
  return CommitLocked();
}

bool PrefStore::HasPendingWrite() const {
  std::lock_guard lock(mutex_);
  // Covers the stages up to the new file being in place; the folder sync after that is not
  // counted.
  return pending_ || hasQueued_ || writing_;
}

void PrefStore::NoteChangeLocked(std::string_view key) {
  pending_ = true;
  // Only the size of this set is used, for the statistics: a key changed twice between commits
  // counts once.
  if (deferred_ && changed_.find(key) == changed_.end()) changed_.emplace(key);
}

void PrefStore::SetDeferred(bool deferred) {
  {
    std::lock_guard lock(mutex_);
    if (deferred_ == deferred) return;
    if (deferred) {
      deferred_ = true;
      return;
    }
  }
  // Everything taken so far goes to disk before writes are immediate again.
  Flush();
  std::lock_guard lock(mutex_);
  deferred_ = false;
  // Only the count is dropped; pending_ stays as the flush left it, so changes that failed to
  // write are not forgotten.
  changed_.clear();
}

bool PrefStore::Deferred() const {
  std::lock_guard lock(mutex_);
  return deferred_;
}

void PrefStore::Commit() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::unique_lock lock(mutex_);
  if (!deferred_) {
    CommitLocked();
    return;
  }
  if (!pending_) return;
  if (!open_ || writeBlocked_) {
    WriteLocked();  // says why it cannot write; the changes stay pending
    return;
  }
  // Serialised while the lock is held, so the copy is one consistent state and later setters
  // cannot alter what the writer gets.
  queued_ = DocumentLocked();
  queuedPath_ = path_;
  queuedKeys_ = changed_.size();
  queuedFrame_ = Time::FrameCount();
  changed_.clear();
  hasQueued_ = true;
  // Cleared at the hand-over, not on success; WriterLoop raises it again if the write fails.
  pending_ = false;
  // Started by the first deferred commit, so a store that only writes immediately has no thread.
  if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  stats_.callerMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  lock.unlock();
  wake_.notify_one();
}

bool PrefStore::WaitForWrites() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::unique_lock lock(mutex_);
  if (!hasQueued_ && !writing_) return !lastWriteFailed_;
  // Both flags are needed: a newer document may be queued while an older one is being written.
  written_.wait(lock, [this] { return !hasQueued_ && !writing_; });
  stats_.callerMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return !lastWriteFailed_;
}

PrefStore::WriteStats PrefStore::Stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

void PrefStore::WriterLoop() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopWriter_ || hasQueued_; });
    // Reached with stopWriter_ set; a document still queued is written first, and the thread ends
    // on a later round.
    if (!hasQueued_) return;
    std::string bytes = std::move(queued_);
    std::string path = queuedPath_;
    const size_t keys = queuedKeys_;
    const uint64_t frame = queuedFrame_;
    // These flags change under one lock, so a waiter cannot find the document neither queued nor
    // being written. Clearing hasQueued_ now lets a newer commit queue up meanwhile.
    hasQueued_ = false;
    writing_ = true;
    syncing_ = true;
    // The disk work runs unlocked, so getters and setters do not wait for it.
    lock.unlock();

    // Waiters go on once the whole file is in place; the folder's sync (which makes the rename
    // survive a power cut) follows before the next write.
    const auto start = Clock::now();
    std::string error;
    bool ok = ReplaceFileContents(path, path + ".tmp", bytes, &error);
    const double placedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!ok) LogError("Cannot write {0}: {1}", path, error);
    lock.lock();
    writing_ = false;
    ++stats_.writes;
    stats_.keys += keys;
    lastWriteFailed_ = !ok;
    // What failed is still in memory: the next commit writes it again.
    if (!ok) pending_ = true;
    written_.notify_all();
    lock.unlock();

    if (ok && !SyncFolderOf(path, &error)) {
      LogError("Cannot write {0}: {1}", path, error);
      ok = false;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Trace::Write("prefs", {{"keys", keys},
                           {"bytes", bytes.size()},
                           {"placed_ms", placedMs},
                           {"write_ms", ms},
                           {"committed_frame", frame},
                           {"ok", ok}});

    lock.lock();
    // Cleared on failure too, or Flush would wait forever; the second notify below is the one that
    // wakes it.
    syncing_ = false;
    stats_.writeMs += ms;
    written_.notify_all();
  }
}

bool PrefStore::CommitLocked() { return pending_ ? WriteLocked() : true; }

// Every failing return leaves pending_ set, which is what makes the next change or Flush retry.
bool PrefStore::WriteLocked() {
  if (!open_) {
    if (!warnedNotOpen_) LogError("PrefStore: used before Open; changes stay in memory only");
    // Open resets this, so the message comes once per period of being closed.
    warnedNotOpen_ = true;
    return false;
  }
  if (writeBlocked_) {
    LogError("Cannot write {0}: the corrupt file there could not be moved aside", path_);
    return false;
  }
  std::string error;
  if (!WriteFileAtomically(path_, path_ + ".tmp", DocumentLocked(), &error)) {
    LogError("Cannot write {0}: {1}", path_, error);
    return false;
  }
  pending_ = false;
  ++stats_.writes;
  return true;
}

std::string PrefStore::DocumentLocked() const {
  // Both members are written even when empty, and the ordered maps put keys in sorted order, so
  // equal contents give equal bytes.
  Json doc = {{"ints", ints_}, {"strings", strings_}};
  return doc.dump(2) + "\n";
}

}  // namespace platform
