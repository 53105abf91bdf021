/*
 * Reads, replaces and removes whole files through POSIX calls, turning a failure into a step, a
 * path and the errno text. A replacement is written to a temp file, synced, closed and renamed
 * over the target, and a second step then syncs the parent folder. PersistWrite is called after
 * that folder sync and after a removal, but not by ReplaceFileContents, so a caller using that
 * alone has to follow it with SyncFolderOf.
 */
#include "platform/store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/store/Persist.h"

namespace platform {
namespace {

void SetError(std::string* error, std::string_view step, const std::string& path, int code) {
  if (error) *error = std::string(step) + " " + path + ": " + ErrnoText(code);
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", so the result can be opened as a
// folder in each case.
std::string ParentFolder(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // write may take only part of the bytes: if 4 of 10 go out, the next round starts at the fifth
    // with 6 left.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

int CloseKeepingErrno(int fd) {
  // close may overwrite errno, so the failing call's code is saved for the error text.
  int saved = errno;
  ::close(fd);
  return saved;
}

}  // namespace

std::string ErrnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

bool WriteFileAtomically(const std::string& path, const std::string& tempPath,
                         std::string_view bytes, std::string* error) {
  return ReplaceFileContents(path, tempPath, bytes, error) && SyncFolderOf(path, error);
}

bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                         std::string_view bytes, std::string* error) {
  int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "open", tempPath, errno);
    return false;
  }
  auto fail = [&](std::string_view step, const std::string& where, int code) {
    SetError(error, step, where, code);
    ::unlink(tempPath.c_str());
    return false;
  };
  if (!WriteAll(fd, bytes)) return fail("write", tempPath, CloseKeepingErrno(fd));
  // The sync has to come before the rename; otherwise a power cut could leave the final name on a
  // file whose bytes never reached the disk.
  if (::fsync(fd) != 0) return fail("fsync", tempPath, CloseKeepingErrno(fd));
  if (::close(fd) != 0) return fail("close", tempPath, errno);
  if (::rename(tempPath.c_str(), path.c_str()) != 0) return fail("rename", tempPath, errno);
  return true;
}

bool SyncFolderOf(const std::string& path, std::string* error) {
  std::string folder = ParentFolder(path);
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    SetError(error, "open folder", folder, errno);
    return false;
  }
  if (::fsync(dirFd) != 0 && errno != EINVAL) {
    // EINVAL: the file system does not sync folders; nothing more can be done.
    SetError(error, "fsync folder", folder, CloseKeepingErrno(dirFd));
    return false;
  }
  ::close(dirFd);
  PersistWrite(path);
  return true;
}

ReadFileStatus ReadFileBytes(const std::string& path, std::string& bytes, std::string* error) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is an ordinary result here, so `error` stays untouched.
    if (errno == ENOENT) return ReadFileStatus::Missing;
    SetError(error, "open", path, errno);
    return ReadFileStatus::Failed;
  }
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, "read", path, CloseKeepingErrno(fd));
      // Drops what was read before the error, so a failed read does not hand back part of a file.
      bytes.clear();
      return ReadFileStatus::Failed;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadFileStatus::Ok;
}

bool RemoveFile(const std::string& path, std::string* error) {
  if (::unlink(path.c_str()) == 0) {
    PersistWrite(path);
    return true;
  }
  // Nothing was removed, so this succeeds without a PersistWrite.
  if (errno == ENOENT) return true;
  SetError(error, "unlink", path, errno);
  return false;
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as existing even when its target is
  // gone.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace platform
