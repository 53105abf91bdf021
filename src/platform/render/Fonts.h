#pragma once
#include <SDL_ttf.h>

#include <map>
#include <string>

namespace platform {

// The game's font, read once through the asset tree and opened at each pixel size asked for.
class Fonts {
 public:
  static Fonts& Instance();

  // Relative to the asset root; takes effect at the next Get.
  void SetFontFile(std::string path);
  const std::string& FontFile() const { return path_; }
  // The font at `pixelSize` (clamped to 1..MaxPixelSize), or null when it cannot be loaded.
  TTF_Font* Get(int pixelSize);
  // Closes every size (the file is read again when next needed).
  void Clear();

  static constexpr int MaxPixelSize = 512;

 private:
  std::string path_ = "fonts/Quicksand-Bold.ttf";
  std::string bytes_;
  bool tried_ = false;
  bool initialised_ = false;
  std::map<int, TTF_Font*> sizes_;
};

}  // namespace platform
