#pragma once
#include <string>
#include <string_view>

namespace platform {

// Replaces the whole file at `path` so that a crash or kill at any moment leaves either the old
// or the new bytes there, never a mix: writes `tempPath` (same folder), fsyncs it, renames it over
// `path`, then fsyncs the folder. On failure returns false, fills `error` with the failing step,
// its path and the errno text, and removes the temp file; `path` is left as it was.
bool WriteFileAtomically(const std::string& path, const std::string& tempPath,
                         std::string_view bytes, std::string* error = nullptr);
// The same without the last step: the new bytes are whole in place (a kill leaves them), and
// SyncFolderOf(path) then makes the rename itself survive a power cut.
bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                         std::string_view bytes, std::string* error = nullptr);
bool SyncFolderOf(const std::string& path, std::string* error = nullptr);

enum class ReadFileStatus { Ok, Missing, Failed };

// Reads a whole file. Missing when it does not exist; Failed (with `error`) when it cannot be read.
ReadFileStatus ReadFileBytes(const std::string& path, std::string& bytes,
                             std::string* error = nullptr);

// Removes a file; a file that is already gone counts as removed.
bool RemoveFile(const std::string& path, std::string* error = nullptr);

// Whether something (file, folder, other) exists at `path`.
bool PathExists(const std::string& path);

// The errno text, thread-safe.
std::string ErrnoText(int code);

}  // namespace platform
