/*
 * Builds paths under one process-wide asset root and reads complete files through SDL. Asset reads
 * are plain file reads with the root put in front, so both report failures alike. Changing the
 * root affects only paths built afterwards.
 */
#include "platform/core/AssetFile.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace platform {
namespace {
std::string& Root() {
  static std::string root = "assets";
  return root;
}
}  // namespace

void SetAssetRoot(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // Trailing slashes are gone by now because AssetPath adds its own: "data//" is stored as "data",
  // while a lone "/" is kept.
  Root() = std::move(root);
}
const std::string& AssetRoot() { return Root(); }

std::string AssetPath(std::string_view relativePath) {
  return Root() + "/" + std::string(relativePath);
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // A folder opens like a file here, and its reported size is nonsense.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return fail("it is a folder, not a file");
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) {
    // SDL's own message is used when the path does exist, or when the existence check itself
    // fails.
    if (!std::filesystem::exists(path, ec) && !ec) return fail("no such file");
    return fail(SDL_GetError());
  }
  std::string data;
  Sint64 size = SDL_RWsize(rw);
  // The size only sizes the buffer; the read decides how much there is.
  constexpr Sint64 kReserveLimit = Sint64(1) << 28;
  // An unknown size, or one above 256 MiB, only skips the reservation; the loop still reads the
  // file to its end in 16 KiB pieces.
  if (size > 0 && size <= kReserveLimit) data.reserve(static_cast<size_t>(size));
  char buf[16384];
  size_t n;
  while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) data.append(buf, n);
  SDL_RWclose(rw);
  return data;
}

std::optional<std::string> ReadAssetFile(std::string_view relativePath, std::string* error) {
  return ReadWholeFile(AssetPath(relativePath), error);
}

bool AssetExists(std::string_view relativePath) {
  SDL_RWops* rw = SDL_RWFromFile(AssetPath(relativePath).c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

}  // namespace platform
