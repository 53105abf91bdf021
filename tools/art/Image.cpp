/*
 * Does the pixel work of the art tools: decoding and writing image files, and copying, blending,
 * cropping, scaling and filling in memory. Loading converts every file to four bytes per pixel in
 * R, G, B, A order, so the other methods need not know the source format. Pixel does no bounds
 * checks, so the drawing methods clip to the target first, while Crop throws when the area does
 * not fit.
 */
#include "Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "ArtError.h"

namespace farm::art {

Image::Image(int width, int height)
    : width(width), height(height), pixels(static_cast<size_t>(width) * height * 4, 0) {}

namespace {

bool IsQoi(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  return in.read(magic, 4) && std::memcmp(magic, "qoif", 4) == 0;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

// The format is told by content, not by extension: a file without the QOI magic must pass the PNG
// header check, which throws for other formats and for sides above 32768, before SDL_image decodes
// it.
Image Image::Load(const std::filesystem::path& path) {
  if (!IsQoi(path)) ReadPngSize(path);  // a clear message for files that are not images at all
  SDL_Surface* loaded = IMG_Load(path.string().c_str());
  if (!loaded) throw ArtError(path.string() + ": cannot load image: " + IMG_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) throw ArtError(path.string() + ": cannot convert image: " + SDL_GetError());
  Image image(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(image.Pixel(0, y), static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

void Image::Save(const std::filesystem::path& path) const {
  // The surface only borrows the pixel buffer, so freeing it leaves the Image intact. SDL asks for
  // a non-const pointer, hence the cast.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(pixels.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw ArtError(path.string() + ": cannot wrap image: " + SDL_GetError());
  int rc = IMG_SavePNG(surface, path.string().c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) throw ArtError(path.string() + ": cannot write PNG: " + IMG_GetError());
}

void Image::SaveQoi(const std::filesystem::path& path) const {
  std::vector<uint8_t> out;
  out.reserve(pixels.size() / 4 + 22);
  out.insert(out.end(), {'q', 'o', 'i', 'f'});
  PutBigEndian(out, static_cast<uint32_t>(width));
  PutBigEndian(out, static_cast<uint32_t>(height));
  out.push_back(4);  // RGBA
  out.push_back(0);  // sRGB with linear alpha
  // Each pixel takes the first form that fits: a run of the previous pixel, a slot in the table of
  // seen colours, a small difference, a larger one relative to green, or the full value. A decoder
  // rebuilds the same table and previous pixel, so the start values, the slot formula and the
  // updates must follow the QOI format exactly.
  uint8_t seen[64][4] = {};
  uint8_t prev[4] = {0, 0, 0, 255};
  int run = 0;
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &pixels[i * 4];
    if (std::memcmp(p, prev, 4) == 0) {
      ++run;
      // A run is written at 62 at the latest, since lengths 63 and 64 would produce 0xfe and 0xff,
      // the tags of the full forms below. The last pixel also ends a run, as no later pixel would
      // flush it.
      if (run == 62 || i + 1 == count) {
        out.push_back(static_cast<uint8_t>(0xc0 | (run - 1)));
        run = 0;
      }
      continue;
    }
    if (run > 0) {
      out.push_back(static_cast<uint8_t>(0xc0 | (run - 1)));
      run = 0;
    }
    const int slot = (p[0] * 3 + p[1] * 5 + p[2] * 7 + p[3] * 11) % 64;
    if (std::memcmp(seen[slot], p, 4) == 0) {
      out.push_back(static_cast<uint8_t>(slot));
    } else {
      std::memcpy(seen[slot], p, 4);
      if (p[3] == prev[3]) {
        // The int8_t cast wraps differences modulo 256, so a step from 255 to 0 counts as +1 and
        // still fits the short form.
        const int dr = static_cast<int8_t>(p[0] - prev[0]);
        const int dg = static_cast<int8_t>(p[1] - prev[1]);
        const int db = static_cast<int8_t>(p[2] - prev[2]);
        const int drg = dr - dg, dbg = db - dg;
        if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
          out.push_back(static_cast<uint8_t>(0x40 | (dr + 2) << 4 | (dg + 2) << 2 | (db + 2)));
        } else if (drg >= -8 && drg <= 7 && dg >= -32 && dg <= 31 && dbg >= -8 && dbg <= 7) {
          // Red and blue are stored relative to green: differences of 12, 10 and 8 give drg 2 and
          // dbg -2, and so the bytes 0xaa and 0xa6.
          out.push_back(static_cast<uint8_t>(0x80 | (dg + 32)));
          out.push_back(static_cast<uint8_t>((drg + 8) << 4 | (dbg + 8)));
        } else {
          out.insert(out.end(), {0xfe, p[0], p[1], p[2]});
        }
      } else {
        out.insert(out.end(), {0xff, p[0], p[1], p[2], p[3]});
      }
    }
    std::memcpy(prev, p, 4);
  }
  out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 1});
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // The explicit flush brings buffered write errors to light here, where they can still be thrown.
  if (!file ||
      !file.write(reinterpret_cast<const char*>(out.data()),
                  static_cast<std::streamsize>(out.size())) ||
      !file.flush()) {
    throw ArtError(path.string() + ": cannot write QOI");
  }
}

void Image::BlitExtruded(const Image& src, int x, int y, int extrude) {
  if (src.width == 0 || src.height == 0) return;
  for (int dy = -extrude; dy < src.height + extrude; ++dy) {
    int ty = y + dy;
    if (ty < 0 || ty >= height) continue;
    // Positions outside the source clamp to its nearest edge pixel: with extrude 2, dy of -2 and
    // -1 both read row 0.
    int sy = std::clamp(dy, 0, src.height - 1);
    for (int dx = -extrude; dx < src.width + extrude; ++dx) {
      int tx = x + dx;
      if (tx < 0 || tx >= width) continue;
      int sx = std::clamp(dx, 0, src.width - 1);
      std::memcpy(Pixel(tx, ty), src.Pixel(sx, sy), 4);
    }
  }
}

void Image::BlendOver(const Image& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy) {
    int ty = y + sy;
    if (ty < 0 || ty >= height) continue;
    for (int sx = 0; sx < src.width; ++sx) {
      int tx = x + sx;
      if (tx < 0 || tx >= width) continue;
      const uint8_t* s = src.Pixel(sx, sy);
      uint8_t* d = Pixel(tx, ty);
      float sa = s[3] / 255.0f;
      float da = d[3] / 255.0f;
      float oa = sa + da * (1 - sa);
      for (int c = 0; c < 3; ++c) {
        // Source-over in straight alpha, so the weighted sum is divided by the resulting alpha. A
        // value of 200 at alpha 0.2 over an opaque 100 gives 200 * 0.2 + 100 * 0.8 = 120.
        float value = oa > 0 ? (s[c] * sa + d[c] * da * (1 - sa)) / oa : 0;
        d[c] = static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
      }
      d[3] = static_cast<uint8_t>(std::clamp(oa * 255 + 0.5f, 0.0f, 255.0f));
    }
  }
}

Image Image::Crop(const Rect& area) const {
  if (area.X < 0 || area.Y < 0 || area.W < 0 || area.H < 0 || area.X + area.W > width ||
      area.Y + area.H > height) {
    throw ArtError("crop outside the image");
  }
  Image out(area.W, area.H);
  for (int y = 0; y < area.H; ++y) {
    std::memcpy(out.Pixel(0, y), Pixel(area.X, area.Y + y), static_cast<size_t>(area.W) * 4);
  }
  return out;
}

// Each output pixel averages the source area under it. Going from 5 to 2 columns the scale is 2.5,
// so the first output column weighs source columns 0, 1 and 2 by 1, 1 and 0.5, and the second
// weighs columns 2, 3 and 4 by 0.5, 1 and 1.
Image Image::Resized(int newWidth, int newHeight) const {
  Image out(newWidth, newHeight);
  if (width == 0 || height == 0 || newWidth <= 0 || newHeight <= 0) return out;
  const double scaleX = static_cast<double>(width) / newWidth;
  const double scaleY = static_cast<double>(height) / newHeight;
  for (int oy = 0; oy < newHeight; ++oy) {
    double y0 = oy * scaleY;
    double y1 = y0 + scaleY;
    for (int ox = 0; ox < newWidth; ++ox) {
      double x0 = ox * scaleX;
      double x1 = x0 + scaleX;
      std::array<double, 4> sum{};  // premultiplied r, g, b and alpha
      double total = 0;
      for (int sy = static_cast<int>(y0); sy < height && sy < y1; ++sy) {
        double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        if (wy <= 0) continue;
        for (int sx = static_cast<int>(x0); sx < width && sx < x1; ++sx) {
          double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
          if (wx <= 0) continue;
          const uint8_t* p = Pixel(sx, sy);
          double weight = wx * wy;
          double alpha = p[3] / 255.0;
          // Weighting colour by alpha keeps the hidden colour of transparent pixels from tinting
          // the edges.
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * alpha * weight;
          sum[3] += alpha * weight;
          total += weight;
        }
      }
      uint8_t* d = out.Pixel(ox, oy);
      double alpha = total > 0 ? sum[3] / total : 0;
      for (int c = 0; c < 3; ++c) {
        double value = sum[3] > 0 ? sum[c] / sum[3] : 0;
        d[c] = static_cast<uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
      }
      d[3] = static_cast<uint8_t>(std::clamp(alpha * 255 + 0.5, 0.0, 255.0));
    }
  }
  return out;
}

// Overwrites pixels, alpha included, without blending. The colour is packed as 0xRRGGBBAA, and the
// area is clipped to the image.
void Image::Fill(const Rect& area, uint32_t rgba) {
  const uint8_t color[4] = {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                            static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
  for (int y = std::max(0, area.Y); y < std::min(height, area.Y + area.H); ++y) {
    for (int x = std::max(0, area.X); x < std::min(width, area.X + area.W); ++x) {
      std::memcpy(Pixel(x, y), color, 4);
    }
  }
}

Size ReadPngSize(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 24> header{};
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
    throw ArtError(path.string() + ": not a PNG file (too short)");
  }
  static constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                              '\r', '\n', 0x1A, '\n'};
  if (!std::equal(kSignature.begin(), kSignature.end(), header.begin()) ||
      std::memcmp(&header[12], "IHDR", 4) != 0) {
    throw ArtError(path.string() + ": not a PNG file");
  }
  // With IHDR as the first chunk, the width sits at byte 16 and the height at byte 20, high byte
  // first: 0, 0, 8, 0 reads as 2048.
  auto be32 = [&](int at) {
    return (static_cast<uint32_t>(header[at]) << 24) | (header[at + 1] << 16) |
           (header[at + 2] << 8) | header[at + 3];
  };
  uint32_t w = be32(16);
  uint32_t h = be32(20);
  if (w == 0 || h == 0 || w > 1u << 15 || h > 1u << 15) {
    throw ArtError(path.string() + ": unusable PNG size");
  }
  return {static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace farm::art
