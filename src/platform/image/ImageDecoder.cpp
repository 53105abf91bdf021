/*
 * Turns PNG or JPEG bytes into RGBA32 surfaces and textures. Decode sniffs the type, reads the
 * size from the header and checks it against MaxSide before SDL_image sees the bytes, then
 * compares the result with the header and converts the pixel format if needed. DecodeToTexture
 * uploads what Decode returns. Failures give null, with a message if the caller passed `error`.
 */
#include "platform/image/ImageDecoder.h"

#include <SDL_image.h>

#include "platform/image/MediaType.h"

namespace platform {
namespace {

// Big-endian. The caller must make sure that at + 4 bytes exist; the uint8_t casts keep a negative
// char from spreading its sign into the higher bytes.
uint32_t Be32(std::string_view b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
uint32_t Be16(std::string_view b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 8) | uint32_t(uint8_t(b[at + 1]));
}

// The first chunk of a PNG is IHDR: width and height at offsets 16 and 20.
bool PngSize(std::string_view b, uint32_t& w, uint32_t& h) {
  // Eight signature bytes and a four-byte chunk length come before the type at 12; the height ends
  // at byte 24.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return false;
  w = Be32(b, 16);
  h = Be32(b, 20);
  return true;
}

// Walks the marker segments up to the first frame header (SOFn).
bool JpegSize(std::string_view b, uint32_t& w, uint32_t& h) {
  // Skips the two-byte start-of-image marker. From here on, i must stand on the 0xFF of a marker.
  size_t i = 2;
  while (i + 4 <= b.size()) {
    if (uint8_t(b[i]) != 0xFF) return false;
    uint8_t marker = uint8_t(b[i + 1]);
    if (marker == 0xFF) {  // fill byte
      // Moves by one byte only, as the second 0xFF may itself begin the marker: FF FF C0 is read
      // next as FF C0.
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end, or scan data before a frame
    uint32_t length = Be16(b, i + 2);
    if (length < 2) return false;
    // C4, C8 and CC lie inside the SOF range but are not frame headers.
    bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // After the marker come length (2), precision (1), height (2) and width (2), so the width
      // ends at i + 9. The length counts itself but not the marker, hence 7.
      if (length < 7 || i + 9 > b.size()) return false;
      h = Be16(b, i + 5);
      w = Be16(b, i + 7);
      return true;
    }
    // The 2 is the marker: a segment of length 16 moves i by 18.
    i += 2 + length;
  }
  return false;
}

SurfacePtr Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return nullptr;
}

}  // namespace

bool ImageDecoder::ReadSize(std::string_view bytes, int& width, int& height) {
  uint32_t w = 0, h = 0;
  bool ok = false;
  switch (SniffMediaType(bytes)) {
    case MediaType::Png:
      ok = PngSize(bytes, w, h);
      break;
    case MediaType::Jpeg:
      ok = JpegSize(bytes, w, h);
      break;
    default:
      break;
  }
  // PNG sizes are 32-bit and could turn negative as int. On failure the caller's width and height
  // stay untouched.
  if (!ok || w > 0x7fffffff || h > 0x7fffffff) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

SurfacePtr ImageDecoder::Decode(std::string_view bytes, std::string* error) {
  MediaType type = SniffMediaType(bytes);
  if (type == MediaType::Mp4) return Fail(error, "an MP4 video is not an image");
  if (type != MediaType::Png && type != MediaType::Jpeg) {
    return Fail(error, "not a PNG or JPEG image");
  }
  const char* name = MediaTypeName(type);
  int w = 0, h = 0;
  if (!ReadSize(bytes, w, h)) return Fail(error, std::string("broken ") + name + " header");
  if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide) {
    return Fail(error, std::string(name) + " image of " + std::to_string(w) + "x" +
                           std::to_string(h) + " refused (at most " + std::to_string(MaxSide) +
                           " a side)");
  }
  // The stream reads the caller's bytes in place, without a copy.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return Fail(error, std::string("cannot read the image: ") + SDL_GetError());
  // The 1 makes SDL_image close the stream, on failure too.
  SurfacePtr decoded(IMG_LoadTyped_RW(rw, 1, type == MediaType::Png ? "PNG" : "JPG"));
  if (!decoded) {
    // Copied first, because SDL_ClearError wipes the message.
    std::string why = IMG_GetError();
    SDL_ClearError();
    return Fail(error, std::string("cannot decode the ") + name +
                           " image: " + (why.empty() ? "unknown error" : why));
  }
  // The MaxSide check used the header's size, so it holds for the pixels only if both agree.
  if (decoded->w != w || decoded->h != h) {
    return Fail(error, std::string("the ") + name + " image does not match its header");
  }
  if (decoded->format->format == SDL_PIXELFORMAT_RGBA32) return decoded;
  // The conversion creates a second surface; `decoded` is freed on return.
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) {
    std::string why = SDL_GetError();
    SDL_ClearError();
    return Fail(error, "cannot convert the image: " + why);
  }
  return rgba;
}

TexturePtr ImageDecoder::DecodeToTexture(SDL_Renderer* renderer, std::string_view bytes,
                                         std::string* error) {
  if (!renderer) {
    if (error) *error = "no renderer";
    return nullptr;
  }
  SurfacePtr surface = Decode(bytes, error);
  if (!surface) return nullptr;
  TexturePtr texture(SDL_CreateTextureFromSurface(renderer, surface.get()));
  if (!texture) {
    if (error) *error = std::string("cannot create the texture: ") + SDL_GetError();
    SDL_ClearError();
    return nullptr;
  }
  // Lets the picture's alpha take effect when the texture is drawn.
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  return texture;
}

}  // namespace platform
