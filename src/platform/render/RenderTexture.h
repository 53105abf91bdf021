#pragma once
#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

// A texture that frames are uploaded into (a video player's output) and that UI images show.
// RGBA frames are 4 bytes a pixel in R, G, B, A order; YUV frames are 4:2:0 planes (Y, then U and
// V at half width and height).
class RenderTexture {
 public:
  enum class Format { Rgba, Yuv420 };

  RenderTexture() = default;
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  // Made with `renderer`, or the render system's when null. Replaces any earlier texture.
  bool Create(int width, int height, Format format = Format::Rgba,
              SDL_Renderer* renderer = nullptr);
  void Release();

  SDL_Texture* Texture() const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  Format PixelFormat() const { return format_; }
  // Bumps with every upload, so a viewer can tell a new frame arrived.
  uint64_t FrameNumber() const { return frames_; }

  bool UploadRgba(const void* pixels, int pitch);
  bool UploadYuv(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v,
                 int vPitch);

 private:
  SDL_Texture* texture_ = nullptr;
  uint64_t epoch_ = 0;
  int width_ = 0;
  int height_ = 0;
  Format format_ = Format::Rgba;
  uint64_t frames_ = 0;
};

}  // namespace platform
