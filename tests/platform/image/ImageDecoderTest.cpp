/*
 * Encodes one small red and blue picture to PNG and JPEG in memory, then feeds whole, cut and
 * patched copies of those bytes to the media sniffer and the image decoder. Good input has to give
 * back the size and colours that went in; bad input has to give a null result and a message naming
 * the reason. The last test takes the PNG on to a texture, draws it and reads the colour back from
 * a plain surface.
 */
#include "platform/image/ImageDecoder.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image/MediaType.h"

namespace platform {
namespace {

constexpr int kWidth = 16, kHeight = 8;

// A picture whose left half is red and right half blue, opaque.
SurfacePtr MakePicture() {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32));
  SDL_Rect left{0, 0, kWidth / 2, kHeight}, right{kWidth / 2, 0, kWidth / 2, kHeight};
  SDL_FillRect(s.get(), &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_FillRect(s.get(), &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  return s;
}

// Encodes `s` as PNG or JPEG in memory.
std::string Encode(SDL_Surface* s, bool png) {
  // 64 KiB is ample for a 16x8 picture. SDL_RWFromMem writes into this buffer without owning it,
  // so the buffer has to live until the bytes are copied out.
  std::vector<char> buffer(1 << 16);
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  int rc = png ? IMG_SavePNG_RW(s, rw, 0) : IMG_SaveJPG_RW(s, rw, 0, 95);
  Sint64 size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  EXPECT_EQ(rc, 0) << IMG_GetError();
  return std::string(buffer.data(), static_cast<size_t>(size > 0 ? size : 0));
}

// R, G, B, A of one pixel of an RGBA32 surface.
std::vector<int> Pixel(SDL_Surface* s, int x, int y) {
  // Rows are `pitch` bytes apart, which may be more than 4 * width. RGBA32 names the order in
  // memory, so the bytes are R, G, B, A on any CPU.
  auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

bool Near(const std::vector<int>& a, const std::vector<int>& b, int tolerance) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

// Highest byte first, as PNG stores its numbers: 100000 is written as 00 01 86 A0.
void PutBe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

class ImageDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SurfacePtr picture = MakePicture();
    png = Encode(picture.get(), true);
    jpeg = Encode(picture.get(), false);
    // The tests patch PNG bytes 16 to 23, so the file has to reach past them.
    ASSERT_GT(png.size(), 24u);
    ASSERT_GT(jpeg.size(), 24u);
  }
  std::string png, jpeg;
};

TEST_F(ImageDecoderTest, SniffsTypeFromTheFirstBytes) {
  // The explicit length keeps the zero bytes, and the split literal stops \x18 from taking the f
  // of ftyp as another hex digit.
  const std::string mp4(
      "\0\0\0\x18"
      "ftypisom\0\0\x02\0",
      16);
  EXPECT_EQ(SniffMediaType(png), MediaType::Png);
  EXPECT_EQ(SniffMediaType(jpeg), MediaType::Jpeg);
  EXPECT_EQ(SniffMediaType(mp4), MediaType::Mp4);
  // Near misses: a PNG signature has 8 bytes and this one is cut to 7, and a bare ftyp box without
  // a brand is not enough for MP4.
  for (std::string other :
       {std::string(), std::string("GIF89a...."), std::string("hello world"), png.substr(0, 7),
        std::string("\0\0\0\x18"
                    "ftyp",
                    8)}) {
    EXPECT_EQ(SniffMediaType(other), MediaType::Unknown) << other;
  }
}

TEST_F(ImageDecoderTest, DecodesPngAndJpegToRgba) {
  struct Case {
    const char* name;
    const std::string* bytes;
    int tolerance;  // JPEG is lossy
  };
  for (const Case& c : {Case{"PNG", &png, 0}, Case{"JPEG", &jpeg, 40}}) {
    SCOPED_TRACE(c.name);
    std::string error;
    SurfacePtr s = ImageDecoder::Decode(*c.bytes, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->w, kWidth);
    EXPECT_EQ(s->h, kHeight);
    EXPECT_EQ(s->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    // Pixels (1, 1) and (14, 6) lie well away from the seam at x = 8, where JPEG may blend the
    // colours.
    EXPECT_TRUE(Near(Pixel(s.get(), 1, 1), {255, 0, 0, 255}, c.tolerance));
    EXPECT_TRUE(Near(Pixel(s.get(), kWidth - 2, kHeight - 2), {0, 0, 255, 255}, c.tolerance));
    int w = 0, h = 0;
    EXPECT_TRUE(ImageDecoder::ReadSize(*c.bytes, w, h));
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
  }
}

TEST_F(ImageDecoderTest, RefusesWhatIsNotASafeImage) {
  std::string wide = png;
  // A PNG holds its width at byte 16 and its height at byte 20. The header checksum is left stale,
  // yet "refused" is expected, so the size check has to come before the real decoding.
  PutBe32(wide, 16, ImageDecoder::MaxSide + 1);
  std::string tall = png;
  PutBe32(tall, 20, 100000);
  std::string empty = png;
  PutBe32(empty, 16, 0);
  std::string hugeJpeg = jpeg;  // the frame header's width field set to 65535
  // Starts after the two-byte start marker and looks for FF C0, the baseline frame header. The
  // width sits at i + 7 and i + 8, which the loop limit keeps inside the string.
  for (size_t i = 2; i + 9 < hugeJpeg.size(); ++i) {
    if (uint8_t(hugeJpeg[i]) == 0xFF && uint8_t(hugeJpeg[i + 1]) == 0xC0) {
      hugeJpeg[i + 7] = hugeJpeg[i + 8] = '\xff';
      break;
    }
  }
  struct Case {
    const char* name;
    std::string bytes;
    const char* errorPart;
  };
  const Case cases[] = {
      {"text", "hello, this is not a picture", "not a PNG or JPEG"},
      {"empty", "", "not a PNG or JPEG"},
      {"MP4 given as an image",
       std::string("\0\0\0\x18"
                   "ftypisom\0\0\x02\0mp41",
                   20),
       "MP4"},
      {"GIF", "GIF89a\x10\0\x08\0", "not a PNG or JPEG"},
      {"PNG cut in the header", png.substr(0, 20), "broken PNG header"},
      {"PNG cut in the pixels", png.substr(0, png.size() / 2), "cannot decode the PNG"},
      {"PNG too wide", wide, "refused"},
      {"PNG too tall", tall, "refused"},
      {"PNG of no pixels", empty, "refused"},
      {"JPEG too wide", hugeJpeg, "refused"},
      {"JPEG with no frame header", jpeg.substr(0, 4), "broken JPEG header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    SurfacePtr s = ImageDecoder::Decode(c.bytes, &error);
    EXPECT_FALSE(s);
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
  }
}

TEST_F(ImageDecoderTest, MakesATextureOfThePictureSize) {
  SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32));
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target.get());
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  std::string error;
  TexturePtr texture = ImageDecoder::DecodeToTexture(renderer, png, &error);
  ASSERT_TRUE(texture) << error;
  int w = 0, h = 0;
  SDL_QueryTexture(texture.get(), nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  SDL_Rect whole{0, 0, kWidth, kHeight};
  SDL_RenderCopy(renderer, texture.get(), nullptr, &whole);
  EXPECT_EQ(Pixel(target.get(), 1, 1), (std::vector<int>{255, 0, 0, 255}));

  EXPECT_FALSE(ImageDecoder::DecodeToTexture(renderer, "text", &error));
  EXPECT_NE(error.find("not a PNG or JPEG"), std::string::npos);
  EXPECT_FALSE(ImageDecoder::DecodeToTexture(nullptr, png, &error));
  // SDL_DestroyRenderer frees the renderer's textures too, so the owning pointer has to let go
  // first or the texture would be destroyed twice.
  texture.reset();
  SDL_DestroyRenderer(renderer);
}

}  // namespace
}  // namespace platform
