#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

// The preference store: int and string values under text keys, kept in <dataDir>/prefs.json.
//
// File format (one JSON object; both members optional, nothing else allowed):
//   {"ints": {"Coins": 12, "Fence": 2}, "strings": {"Save": "{\"selectContentUniqueCount\":0}"}}
// A key holds one value of one type; setting it with the other type replaces it.
//
// Every Set/Delete replaces the file atomically and durably before it returns (prefs.json.tmp,
// fsync, rename, fsync of the folder), so a kill at any moment leaves the last complete write or
// the one in progress. With deferred writes (the game's store: SetDeferred(true)) Set/Delete only
// change memory; Commit() hands a copy of the whole store to a writer thread, which writes it the
// same way, and WaitForWrites() returns once it is on disk. The app commits once at the end of
// each frame and waits before the next frame's input, so every key changed in a frame reaches the
// disk in one write, and the file is always a whole state that holds every change before it. A file
// that cannot be read or parsed (not JSON, not an object, nested deeper than kMaxJsonDepth) is
// moved aside to prefs.json.corrupt-<unix time> (never overwritten) and the store starts empty. A
// file with some bad values (a key of the wrong type, a number out of int range or too large for a
// double, an unknown member) keeps every key that reads well: the bad keys read as absent (their
// defaults), a copy of the file as it was is kept as prefs.json.corrupt-<unix time>, and a whole
// file of the kept keys replaces it at once. Each is one warning in the log. When a write fails,
// the error is logged, the value stays in memory and the write is retried by the next change or
// Flush().
//
// Thread-safe; the game uses it from the main thread.
class PrefStore {
 public:
  PrefStore() = default;
  // A deferred store writes what is pending first.
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // The store of the game; the app opens it on the data folder at start-up.
  static PrefStore& Instance();

  // Loads <dataDir>/prefs.json (creating the folder if needed), replacing what is in memory.
  // Returns false when the store can keep values only in memory (logged), as with an empty
  // `dataDir`.
  bool Open(const std::string& dataDir);
  bool IsOpen() const;
  // <dataDir>/prefs.json, empty before Open.
  std::string FilePath() const;

  bool HasKey(std::string_view key) const;
  // The stored value, or `defaultValue` when the key is absent or holds the other type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  // Each returns true when the change is on disk (deferred: when it is taken). A key or string
  // that is not valid UTF-8 is refused (logged, nothing changes) and returns false.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Writes what is pending now and waits for it (and for any deferred write); true when nothing
  // is left pending.
  bool Flush();
  bool HasPendingWrite() const;

  // Deferred writes: changes wait for Commit(). Turning it off writes what is pending.
  void SetDeferred(bool deferred);
  bool Deferred() const;
  // Hands the changes since the last commit to the writer thread as one whole file; returns at
  // once. Nothing pending, nothing written. Without deferred writes, the same as Flush().
  void Commit();
  // Waits until every commit is whole in place of prefs.json (its folder's sync may follow on the
  // writer thread; Flush waits for that too); false when the last write failed (logged; the
  // changes stay pending and the next commit writes them again).
  bool WaitForWrites();

  // What the writes cost: whole files written, the writer's time in them, and the time the
  // calling threads spent copying the store for them and waiting for them.
  struct WriteStats {
    uint64_t writes = 0;
    uint64_t keys = 0;
    double writeMs = 0;
    double callerMs = 0;
  };
  WriteStats Stats() const;

 private:
  using IntMap = std::map<std::string, int, std::less<>>;
  using StringMap = std::map<std::string, std::string, std::less<>>;

  bool WriteLocked();
  bool CommitLocked();
  // Serialises the store for one whole-file write.
  std::string DocumentLocked() const;
  void NoteChangeLocked(std::string_view key);
  void WriterLoop();
  bool WaitLocked(std::unique_lock<std::mutex>& lock);
  // Takes the values that read well from a file that also holds bad ones.
  bool KeepReadableLocked(const std::string& bytes, IntMap ints, StringMap strings,
                          const std::string& reason);

  mutable std::mutex mutex_;
  IntMap ints_;
  StringMap strings_;
  std::string dir_;
  std::string path_;
  bool open_ = false;
  bool pending_ = false;
  // Set when an unreadable prefs.json could not be moved aside: it must not be replaced.
  bool writeBlocked_ = false;
  bool warnedNotOpen_ = false;

  // Deferred writes. The writer thread takes `queued_` (a whole file) and writes it; a newer
  // commit replaces a queued one, which holds nothing the newer lacks.
  bool deferred_ = false;
  std::set<std::string, std::less<>> changed_;  // keys changed since the last commit
  std::thread writer_;
  std::condition_variable wake_;
  std::condition_variable written_;
  bool stopWriter_ = false;
  bool writing_ = false;  // until the new file is in place
  bool syncing_ = false;  // until its folder is synced too
  bool hasQueued_ = false;
  std::string queued_;
  std::string queuedPath_;
  size_t queuedKeys_ = 0;
  uint64_t queuedFrame_ = 0;
  bool lastWriteFailed_ = false;
  WriteStats stats_;
};

}  // namespace platform
