#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The application's persistent data folder (prefs.json, analytics.jsonl, downloaded media).
// Files are addressed by a plain name inside it; a name that could reach outside the folder is
// refused, so nothing is ever written elsewhere.
class DataFolder {
 public:
  // Uses `path` (the --data-dir flag), or the platform's pref path when empty, and creates the
  // folder. Returns false (logged) when it cannot be created.
  static bool Set(const std::string& path = {});
  // The folder without a trailing slash. Falls back to the pref path when Set was not called;
  // empty when no folder is available.
  static std::string Path();

  // A plain file name: not empty, no '/', '\\', "..", or NUL, and not ".".
  static bool IsValidName(std::string_view name);
  // <folder>/<name>, or empty (logged) for an invalid name or when there is no folder.
  static std::string FilePath(std::string_view name);

  // Replaces the whole file atomically (<name>.tmp, fsync, rename, fsync of the folder).
  static bool WriteFileAtomic(std::string_view name, std::string_view bytes);
  // True when the file is gone afterwards (also when it never existed).
  static bool DeleteFile(std::string_view name);
  // The whole file, or nothing when it is missing or unreadable (the latter logged).
  static std::optional<std::string> ReadFile(std::string_view name);
};

}  // namespace platform
