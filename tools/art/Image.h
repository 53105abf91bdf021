#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "MaxRectsPacker.h"

namespace farm::art {

// An RGBA image in straight alpha, 4 bytes per pixel, rows top to bottom.
class Image {
 public:
  Image() = default;
  Image(int width, int height);

  static Image Load(const std::filesystem::path& path);  // PNG or QOI; throws ArtError
  void Save(const std::filesystem::path& path) const;    // PNG; throws ArtError
  // QOI: lossless like PNG, about as small for flat art, and several times faster to decode,
  // which is what atlas pages are read for at run time. Throws ArtError.
  void SaveQoi(const std::filesystem::path& path) const;

  int Width() const { return width; }
  int Height() const { return height; }
  uint8_t* Pixel(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* Pixel(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * 4];
  }
  std::vector<uint8_t>& Bytes() { return pixels; }
  const std::vector<uint8_t>& Bytes() const { return pixels; }

  // Copies `src` with its top-left at (x, y) and repeats its edge pixels `extrude` px outwards.
  void BlitExtruded(const Image& src, int x, int y, int extrude);
  // Draws `src` over this image with alpha blending; parts outside are clipped.
  void BlendOver(const Image& src, int x, int y);
  Image Crop(const Rect& area) const;
  // Area-averaged resize (premultiplied), good for strong downscaling.
  Image Resized(int newWidth, int newHeight) const;
  void Fill(const Rect& area, uint32_t rgba);

 private:
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// Width and height from a PNG's header, without decoding it. Throws ArtError.
Size ReadPngSize(const std::filesystem::path& path);

}  // namespace farm::art
