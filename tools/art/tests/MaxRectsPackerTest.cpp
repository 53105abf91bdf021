/*
 * Checks sprite packing by the properties a layout must have, not by exact positions, so that the
 * placement heuristic can change without rewriting most tests. ExpectValidLayout holds these rules
 * and is applied to hand-made and pseudo-random inputs. Further tests cover page trimming, packing
 * density and a single bin filled until nothing more fits.
 */
#include "MaxRectsPacker.h"

#include <gtest/gtest.h>

#include <random>

namespace farm::art {
namespace {

// Gives back the full space a sprite claims: {2, 2, 100, 50} with padding 2 becomes {0, 0, 104,
// 54}.
Rect Padded(const Rect& r, int padding) {
  return {r.X - padding, r.Y - padding, r.W + 2 * padding, r.H + 2 * padding};
}

void ExpectValidLayout(const std::vector<Size>& sizes, const PackLayout& layout, int pageSize,
                       int padding) {
  // A fatal assertion only leaves this helper, and the caller carries on. It also guards the
  // indexing below.
  ASSERT_EQ(layout.Placements.size(), sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    const Placement& a = layout.Placements[i];
    EXPECT_EQ(a.Area.W, sizes[i].W);
    EXPECT_EQ(a.Area.H, sizes[i].H);
    // The padded size decides: at padding 2 on a 2048 px page, a width of 2046 needs 2050 and is
    // too large, while 2044 just fits.
    bool tooLarge = sizes[i].W + 2 * padding > pageSize || sizes[i].H + 2 * padding > pageSize;
    EXPECT_EQ(a.Page < 0, tooLarge) << "sprite " << i;
    if (a.Page < 0) continue;
    ASSERT_LT(a.Page, static_cast<int>(layout.Pages.size()));
    const auto& page = layout.Pages[a.Page];
    Rect pageRect{0, 0, page.W, page.H};
    EXPECT_TRUE(pageRect.Contains(Padded(a.Area, padding))) << "sprite " << i;
    EXPECT_LE(page.W, pageSize);
    EXPECT_LE(page.H, pageSize);
    // Starting at i + 1 compares each pair once. Sprites without a page never get here, so two of
    // them are not mistaken for neighbours on page -1.
    for (size_t j = i + 1; j < sizes.size(); ++j) {
      const Placement& b = layout.Placements[j];
      if (b.Page != a.Page) continue;
      EXPECT_FALSE(Padded(a.Area, padding).Intersects(Padded(b.Area, padding)))
          << "sprites " << i << " and " << j << " overlap";
    }
  }
}

TEST(MaxRectsPacker, LayoutsStayInsidePagesWithoutOverlap) {
  struct Case {
    const char* label;
    std::vector<Size> sizes;
    int pageSize;
    int padding;
    size_t pages;
  };
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> side(1, 300);
  std::vector<Size> many;
  for (int i = 0; i < 300; ++i) many.push_back({side(random), side(random)});

  // A page count of 0 means it is not checked. For the two pictures, 2 * 1084 rows exceed 2048, so
  // they cannot be stacked; under one background 964 rows remain for the small sprites. In the
  // oversized case only the 10 x 10 sprite needs a page.
  const Case cases[] = {
      {"one sprite fills a page exactly", {{60, 60}}, 64, 2, 1},
      {"two full-screen pictures need two pages", {{1920, 1080}, {1920, 1080}}, 2048, 2, 2},
      {"small sprites share the space under a background",
       {{1920, 1080}, {400, 300}, {400, 300}, {100, 100}},
       2048,
       2,
       1},
      {"too large for a page", {{2046, 10}, {10, 10}, {3000, 3000}}, 2048, 2, 1},
      {"random sizes", many, 1024, 2, 0},
      {"no padding", {{32, 32}, {32, 32}, {32, 32}, {32, 32}}, 64, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PackLayout layout = PackSprites(c.sizes, c.pageSize, c.padding);
    ExpectValidLayout(c.sizes, layout, c.pageSize, c.padding);
    if (c.pages > 0) {
      EXPECT_EQ(layout.Pages.size(), c.pages);
    }
  }
}

TEST(MaxRectsPacker, PagesAreTrimmedToTheirContent) {
  PackLayout layout = PackSprites({{100, 50}}, 2048, 2);
  ASSERT_EQ(layout.Pages.size(), 1u);
  EXPECT_EQ(layout.Pages[0].W, 104);
  EXPECT_EQ(layout.Pages[0].H, 54);
  EXPECT_EQ(layout.Placements[0].Area, (Rect{2, 2, 100, 50}));
}

TEST(MaxRectsPacker, RandomSizesPackDensely) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> side(8, 128);
  std::vector<Size> sizes;
  long long area = 0;
  for (int i = 0; i < 400; ++i) {
    sizes.push_back({side(random), side(random)});
    // Padding 1 on both sides adds 2 to each dimension, so the area counts the space claimed and
    // not just the pixels.
    area += static_cast<long long>(sizes.back().W + 2) * (sizes.back().H + 2);
  }
  PackLayout layout = PackSprites(sizes, 1024, 1);
  long long pageArea = 0;
  for (const auto& page : layout.Pages) pageArea += static_cast<long long>(page.W) * page.H;
  // Max-rects typically reaches well over 80% here; a broken free list falls far below.
  EXPECT_GT(static_cast<double>(area) / pageArea, 0.8);
}

TEST(MaxRectsBin, RejectsWhatDoesNotFit) {
  MaxRectsBin bin(10, 10);
  EXPECT_FALSE(bin.Insert(11, 1));
  EXPECT_FALSE(bin.Insert(0, 5));
  // This leaves a 10 x 4 strip: a height of 5 is refused, 4 fills the bin exactly, and then not
  // even one pixel fits.
  EXPECT_TRUE(bin.Insert(10, 6));
  EXPECT_FALSE(bin.Insert(10, 5));
  EXPECT_TRUE(bin.Insert(10, 4));
  EXPECT_FALSE(bin.Insert(1, 1));
}

}  // namespace
}  // namespace farm::art
