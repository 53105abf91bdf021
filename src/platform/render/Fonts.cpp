/*
 * Opens the game font on demand and keeps one handle for each pixel size. All handles read from
 * the same bytes in memory, so those bytes must stay in place while any handle is open.
 */
#include "platform/render/Fonts.h"

#include <algorithm>

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"

namespace platform {

Fonts& Fonts::Instance() {
  static Fonts fonts;
  return fonts;
}

void Fonts::SetFontFile(std::string path) {
  if (path == path_) return;
  Clear();
  path_ = std::move(path);
}

TTF_Font* Fonts::Get(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, MaxPixelSize);
  auto it = sizes_.find(pixelSize);
  if (it != sizes_.end()) return it->second;
  if (!initialised_) {
    if (TTF_Init() != 0) {
      LogError("Cannot start the font renderer: {0}", TTF_GetError());
      return nullptr;
    }
    initialised_ = true;
  }
  if (!tried_) {
    // Set before the read, so a missing file is tried and logged once, not at every Get, until
    // Clear resets it.
    tried_ = true;
    auto bytes = ReadAssetFile(path_);
    if (!bytes || bytes->empty()) {
      LogError("Cannot read the font {0}", AssetPath(path_));
    } else {
      bytes_ = std::move(*bytes);
    }
  }
  if (bytes_.empty()) return nullptr;
  // The font reads from bytes_ for as long as it is open.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
  // The 1 hands rw to SDL_ttf, which closes it along with the font.
  TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
  if (!font) {
    LogError("Cannot open the font {0}: {1}", path_, TTF_GetError());
    bytes_.clear();
    return nullptr;
  }
  sizes_[pixelSize] = font;
  return font;
}

void Fonts::Clear() {
  // The order matters: fonts close while their bytes and the library still exist, then the bytes
  // go, then the library shuts down.
  for (auto& [size, font] : sizes_) TTF_CloseFont(font);
  sizes_.clear();
  bytes_.clear();
  tried_ = false;
  if (initialised_) TTF_Quit();
  initialised_ = false;
}

}  // namespace platform
