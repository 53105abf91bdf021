#pragma once
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// The preference store: int and string values under text keys, kept in <dataDir>/prefs.json.
//
// File format (one JSON object; both members optional, nothing else allowed):
//   {"ints": {"Coins": 12, "Fence": 2}, "strings": {"Save": "{\"selectContentUniqueCount\":0}"}}
// A key holds one value of one type; setting it with the other type replaces it.
//
// Every Set/Delete replaces the file atomically and durably before it returns (prefs.json.tmp,
// fsync, rename, fsync of the folder), so a kill at any moment leaves the last complete write or
// the one in progress. A file that cannot be read or parsed (not JSON, not an object, nested
// deeper than kMaxJsonDepth) is moved aside to prefs.json.corrupt-<unix time> (never
// overwritten) and the store starts empty. A file with some bad values (a key of the wrong type,
// a number out of int range or too large for a double, an unknown member) keeps every key that
// reads well: the bad keys read as absent (their defaults), a copy of the file as it was is kept
// as prefs.json.corrupt-<unix time>, and a whole file of the kept keys replaces it at once. Each
// is one warning in the log. When a write fails, the error is logged, the value stays in memory
// and the write is retried by the next change or Flush().
//
// Thread-safe; the game uses it from the main thread.
class PrefStore {
 public:
  PrefStore() = default;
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

  // Each returns true when the change is on disk. A key or string that is not valid UTF-8 is
  // refused (logged, nothing changes) and returns false.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Writes a change whose earlier write failed; true when nothing is left pending.
  bool Flush();
  bool HasPendingWrite() const;

 private:
  using IntMap = std::map<std::string, int, std::less<>>;
  using StringMap = std::map<std::string, std::string, std::less<>>;

  bool WriteLocked();
  bool CommitLocked();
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
};

}  // namespace platform
