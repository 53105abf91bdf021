#include "platform/core/AssetFile.h"

#include <SDL.h>

namespace platform {
namespace {
std::string& Root() {
  static std::string root = "assets";
  return root;
}
}  // namespace

void SetAssetRoot(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  Root() = std::move(root);
}
const std::string& AssetRoot() { return Root(); }

std::string AssetPath(std::string_view relativePath) {
  return Root() + "/" + std::string(relativePath);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return std::nullopt;
  std::string data;
  Sint64 size = SDL_RWsize(rw);
  if (size > 0) data.reserve(static_cast<size_t>(size));
  char buf[16384];
  size_t n;
  while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) data.append(buf, n);
  SDL_RWclose(rw);
  return data;
}

std::optional<std::string> ReadAssetFile(std::string_view relativePath) {
  return ReadWholeFile(AssetPath(relativePath));
}

bool AssetExists(std::string_view relativePath) {
  SDL_RWops* rw = SDL_RWFromFile(AssetPath(relativePath).c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

}  // namespace platform
