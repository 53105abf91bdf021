/*
 * Chooses the data folder and maps plain file names to paths in it for whole-file reads, atomic
 * writes and deletes. The folder is process-wide state behind a mutex: Set picks it, or else the
 * first Path call settles on SDL's preference folder. Reads, writes and deletes get their path
 * from FilePath, whose empty result means a refused name or no folder, and they then fail without
 * touching a file.
 */
#include "platform/store/DataFolder.h"

#include <SDL.h>

#include <filesystem>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/JsonText.h"
#include "platform/store/Printable.h"

namespace platform {
namespace {

struct FolderState {
  std::mutex mutex;
  std::string path;
  // Kept apart from `path` because a failed choice also counts: the path stays empty and Path does
  // not try again until Set is called.
  bool chosen = false;
};

FolderState& State() {
  static FolderState state;
  return state;
}

std::string DefaultPath() {
  char* pref = SDL_GetPrefPath("farmgame", "farm");
  if (!pref) {
    LogError("No data folder: SDL_GetPrefPath failed: {0}", SDL_GetError());
    return {};
  }
  std::string path = pref;
  // SDL allocated the string, so it is copied first and then released with SDL's own function.
  SDL_free(pref);
  return path;
}

// Makes the folder and returns its absolute form without a trailing slash, or empty.
std::string Prepare(std::string path) {
  if (path.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The second test catches a path that exists but is no folder; `ec` may then be clear, hence the
  // fixed text below.
  if (ec || !std::filesystem::is_directory(path, ec)) {
    LogError("Cannot create data folder {0}: {1}", Shortened(path, 200),
             ec ? ec.message() : std::string("not a folder"));
    return {};
  }
  auto absolute = std::filesystem::absolute(path, ec);
  // From a working folder "/home", "data/../save/" becomes "/home/save/" and then loses its last
  // slash. The root "/" is kept, and if absolute fails the path stays as given.
  if (!ec) path = absolute.lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool DataFolder::Set(const std::string& path) {
  // An empty argument asks for the default folder. A failure still replaces the earlier choice,
  // leaving no folder at all.
  std::string prepared = Prepare(path.empty() ? DefaultPath() : path);
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.path = prepared;
  s.chosen = true;
  return !prepared.empty();
}

std::string DataFolder::Path() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.chosen) {
    // Runs under the lock so that simultaneous first calls make the choice once.
    s.path = Prepare(DefaultPath());
    s.chosen = true;
  }
  return s.path;
}

bool DataFolder::IsValidName(std::string_view name) {
  if (name.empty() || name == ".") return false;
  // The explicit length 3 is needed to include the zero byte, which would otherwise end the
  // literal.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  // Two dots are refused anywhere, so "a..b" fails as well as "..".
  return name.find("..") == std::string_view::npos;
}

std::string DataFolder::FilePath(std::string_view name) {
  if (!IsValidName(name)) {
    LogError("Refused data file name \"{0}\": only a plain file name inside the data folder",
             Printable(name));
    return {};
  }
  std::string folder = Path();
  if (folder.empty()) {
    LogError("No data folder for {0}", name);
    return {};
  }
  return folder + "/" + std::string(name);
}

bool DataFolder::WriteFileAtomic(std::string_view name, std::string_view bytes) {
  std::string path = FilePath(name);
  if (path.empty()) return false;
  std::string error;
  // The temp file sits beside its target, "save.json.tmp" for "save.json", because a rename cannot
  // cross file systems.
  if (!WriteFileAtomically(path, path + ".tmp", bytes, &error)) {
    LogError("Cannot write {0}: {1}", path, error);
    return false;
  }
  return true;
}

bool DataFolder::DeleteFile(std::string_view name) {
  std::string path = FilePath(name);
  if (path.empty()) return false;
  std::string error;
  if (!RemoveFile(path, &error)) {
    LogError("Cannot delete {0}: {1}", path, error);
    return false;
  }
  return true;
}

std::optional<std::string> DataFolder::ReadFile(std::string_view name) {
  std::string path = FilePath(name);
  if (path.empty()) return std::nullopt;
  std::string bytes;
  std::string error;
  switch (ReadFileBytes(path, bytes, &error)) {
    case ReadFileStatus::Ok:
      return bytes;
    case ReadFileStatus::Missing:
      // A missing file gives nullopt without a log line, while a failed read gives the same result
      // but logs the cause.
      return std::nullopt;
    case ReadFileStatus::Failed:
      break;
  }
  LogError("Cannot read {0}: {1}", path, error);
  return std::nullopt;
}

}  // namespace platform
