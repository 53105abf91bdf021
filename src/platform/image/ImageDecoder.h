#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Decodes PNG and JPEG files held in memory (downloaded images). The type comes from the first
// bytes; anything else is refused, and so is a picture wider or taller than MaxSide, before any
// pixel is decoded.
class ImageDecoder {
 public:
  static constexpr int MaxSide = 4096;

  // An RGBA32 surface (bytes R, G, B, A), or null with `error` set. Any thread.
  static SurfacePtr Decode(std::string_view bytes, std::string* error = nullptr);
  static SurfacePtr Decode(std::span<const uint8_t> bytes, std::string* error = nullptr) {
    return Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                  error);
  }
  // A static texture of `renderer` sized as the picture, or null with `error` set. Main thread.
  static TexturePtr DecodeToTexture(SDL_Renderer* renderer, std::string_view bytes,
                                    std::string* error = nullptr);

  // The picture's size from its header, without decoding; false when the header is missing,
  // broken or of another type.
  static bool ReadSize(std::string_view bytes, int& width, int& height);
};

}  // namespace platform
