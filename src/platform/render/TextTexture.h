#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

// A text drawn once into a texture and kept until its text, pixel size or line alignment
// changes. The glyphs are white; colour and alpha are applied when the texture is drawn, so a
// colour change costs nothing.
class TextTexture {
 public:
  TextTexture() = default;
  ~TextTexture();
  TextTexture(const TextTexture&) = delete;
  TextTexture& operator=(const TextTexture&) = delete;

  // Brings the texture up to date. `column` aligns the lines of a multi-line text: 0 left,
  // 1 centre, 2 right. False when there is nothing to draw (empty text, no font).
  bool Update(SDL_Renderer* renderer, std::string_view text, int pixelSize, int column);
  SDL_Texture* Texture() const { return texture_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int PixelSize() const { return pixelSize_; }
  // How many times the texture was made.
  size_t RenderCount() const { return renders_; }
  void Release();

 private:
  SDL_Texture* texture_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  uint64_t epoch_ = 0;
  std::string text_;
  int pixelSize_ = 0;
  int column_ = 0;
  int width_ = 0;
  int height_ = 0;
  size_t renders_ = 0;
  bool valid_ = false;
};

}  // namespace platform
