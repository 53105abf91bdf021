#include "Image.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ArtError.h"

namespace farm::art {
namespace {

void Set(Image& image, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  uint8_t* p = image.Pixel(x, y);
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

std::array<uint8_t, 4> Get(const Image& image, int x, int y) {
  const uint8_t* p = image.Pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

TEST(Image, BlitExtrudedRepeatsEdgePixels) {
  Image sprite(2, 2);
  Set(sprite, 0, 0, 255, 0, 0, 255);
  Set(sprite, 1, 0, 0, 255, 0, 255);
  Set(sprite, 0, 1, 0, 0, 255, 255);
  Set(sprite, 1, 1, 9, 9, 9, 128);
  Image page(8, 8);
  page.BlitExtruded(sprite, 2, 2, 2);

  struct Probe {
    int x, y;
    std::array<uint8_t, 4> expected;
  };
  const Probe probes[] = {
      {2, 2, {255, 0, 0, 255}},                            // the sprite itself
      {3, 3, {9, 9, 9, 128}},   {0, 0, {255, 0, 0, 255}},  // corners copy the corner pixel
      {5, 5, {9, 9, 9, 128}},   {3, 0, {0, 255, 0, 255}},  // top edge
      {0, 3, {0, 0, 255, 255}},                            // left edge
      {6, 2, {0, 0, 0, 0}},                                // outside the ring stays clear
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(Get(page, probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;
  }
}

TEST(Image, ResizedAveragesWithoutDarkFringes) {
  Image image(2, 2);
  Set(image, 0, 0, 200, 100, 50, 255);
  Set(image, 1, 1, 200, 100, 50, 255);
  // The two clear pixels are black: they must not darken the colour, only lower the alpha.
  Image half = image.Resized(1, 1);
  EXPECT_EQ(Get(half, 0, 0), (std::array<uint8_t, 4>{200, 100, 50, 128}));

  Image wide(3, 1);
  for (int x = 0; x < 3; ++x) Set(wide, x, 0, static_cast<uint8_t>(x * 90), 0, 0, 255);
  Image two = wide.Resized(2, 1);  // each output pixel covers 1.5 input pixels
  EXPECT_EQ(Get(two, 0, 0)[0], 30);
  EXPECT_EQ(Get(two, 1, 0)[0], 150);
}

TEST(Image, SaveLoadAndHeaderSize) {
  auto path = std::filesystem::temp_directory_path() / "farm_art_image_test.png";
  Image image(5, 3);
  Set(image, 4, 2, 1, 2, 3, 4);
  image.Save(path);
  EXPECT_EQ(ReadPngSize(path).W, 5);
  EXPECT_EQ(ReadPngSize(path).H, 3);
  Image back = Image::Load(path);
  EXPECT_EQ(Get(back, 4, 2), (std::array<uint8_t, 4>{1, 2, 3, 4}));
  std::filesystem::remove(path);
}

// Every QOI chunk kind: runs (also past the 62-pixel limit and at the very end), index hits,
// small and luma differences, full colours and alpha changes; the decoder must give the same bytes.
TEST(Image, QoiRoundTripIsExact) {
  auto path = std::filesystem::temp_directory_path() / "farm_art_image_test.qoi";
  Image image(97, 7);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const int k = y * image.Width() + x;
      if (y == 0) {
        Set(image, x, y, 10, 20, 30, 255);  // a run longer than 62
      } else if (y == 1) {
        Set(image, x, y, 10 + x % 2, 20 - x % 2, 30, 255);  // small differences
      } else if (y == 2) {
        Set(image, x, y, 40 + x % 20, 60 + x % 20, 80 + x % 20, 255);  // luma differences
      } else if (y == 3) {
        Set(image, x, y, k * 37 % 256, k * 91 % 256, k * 13 % 256, 255);  // full colours
      } else if (y == 4) {
        Set(image, x, y, k % 3 ? 200 : 10, 0, 0, x % 4 ? 255 : 0);  // alpha and index hits
      } else {
        Set(image, x, y, 0, 0, 0, 0);  // a run that ends the image
      }
    }
  }
  image.SaveQoi(path);
  Image back = Image::Load(path);
  ASSERT_EQ(back.Width(), image.Width());
  ASSERT_EQ(back.Height(), image.Height());
  EXPECT_EQ(back.Bytes(), image.Bytes());
  std::filesystem::remove(path);
}

TEST(Image, RejectsWhatIsNotAPng) {
  auto path = std::filesystem::temp_directory_path() / "farm_art_not_a_png.png";
  std::ofstream(path) << "<svg></svg> and some more bytes to pass the length";
  EXPECT_THROW(ReadPngSize(path), ArtError);
  EXPECT_THROW(Image::Load(path), ArtError);
  EXPECT_THROW(ReadPngSize(path.string() + ".missing"), ArtError);
  std::filesystem::remove(path);
  EXPECT_THROW(Image(4, 4).Crop({2, 2, 3, 1}), ArtError);
}

}  // namespace
}  // namespace farm::art
