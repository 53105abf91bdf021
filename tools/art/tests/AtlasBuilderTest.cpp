/*
 * Runs the atlas build end to end on small generated sprites in a temporary directory, then reads
 * the manifest and images back from disk. The fixture gives each test a fresh tree with "src" for
 * inputs and "out" for results, and Add fills "src" with a matching SVG and PNG. The tests cover a
 * full successful build, builds that must fail with a message naming the culprit, and the parsing
 * of the tab-separated source list.
 */
#include "AtlasBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ArtError.h"
#include "Image.h"

namespace farm::art {
namespace {
namespace fs = std::filesystem;

class AtlasBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory carries the test's name, so tests of this fixture do not share files. It is
    // removed first in case an aborted run left one behind.
    root = fs::temp_directory_path() /
           ("farm_art_builder_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root / "src");
    fs::create_directories(root / "out");
  }
  void TearDown() override { fs::remove_all(root); }

  // Writes a one-colour sprite and its SVG; the PNG stands in for the rasterised SVG.
  SpriteSource Add(const std::string& name, int w, int h, uint8_t shade,
                   const std::string& rootAttrs = "") {
    // "ui/coin" becomes "ui_coin", which keeps the files directly in "src" without subfolders.
    // Error messages therefore show names like "ui_b.svg".
    std::string flat = name;
    for (char& c : flat) {
      if (c == '/') c = '_';
    }
    fs::path svg = root / "src" / (flat + ".svg");
    fs::path png = root / "src" / (flat + ".png");
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // anything reads it.
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w
                       << "\" height=\"" << h << "\" " << rootAttrs << "></svg>\n";
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* p = image.Pixel(x, y);
        p[0] = shade;
        // Red tells sprites apart, while green and blue hold the pixel's own position. A shifted,
        // flipped or swapped copy therefore fails the byte comparison later on.
        p[1] = static_cast<uint8_t>(x);
        p[2] = static_cast<uint8_t>(y);
        p[3] = 255;
      }
    }
    image.Save(png);
    return {name, svg, png};
  }

  fs::path root;
};

TEST_F(AtlasBuilderTest, PacksSpritesAndWritesTheManifest) {
  // mole_02 comes before mole_01 on purpose: the sequence must be ordered by number and not by
  // input order.
  std::vector<SpriteSource> sources = {
      Add("carrots/mole_02", 20, 30, 10, "data-pivot=\"0.5 0\""),
      Add("carrots/mole_01", 20, 30, 20, "data-pivot=\"0.5 0\""), Add("ui/coin", 16, 16, 30),
      Add("hub/background_0", 90, 20, 40),  // wider than a 64 px page
  };
  // A page left from an earlier run with more sprites.
  fs::create_directories(root / "out" / "art");
  std::ofstream(root / "out" / "art" / "atlas_7.png") << "old";
  std::ofstream(root / "out" / "art" / "keep.txt") << "not ours";

  AtlasOptions options;
  options.PageSize = 64;
  options.Padding = 2;
  std::ostringstream log;
  Manifest built = BuildAtlas(sources, options, root / "out", log);

  // Checks go against the file on disk, so saving and loading are covered as well as the build
  // itself.
  Manifest manifest = Manifest::Load(root / "out" / "sprites.json");
  // No Ppu is set above, so this value has to come from the defaults of AtlasOptions.
  EXPECT_EQ(manifest.Ppu, 540);
  ASSERT_EQ(manifest.Sprites.size(), 4u);
  EXPECT_EQ(manifest.Sequences.at("carrots/mole"),
            (std::vector<std::string>{"carrots/mole_01", "carrots/mole_02"}));
  EXPECT_EQ(manifest.Sequences.at("hub/background"),
            (std::vector<std::string>{"hub/background_0"}));
  EXPECT_EQ(manifest.Sprites.at("carrots/mole_01").Pivot, (std::array<double, 2>{0.5, 0.0}));
  // The coin's SVG has no data-pivot, so the centre is expected.
  EXPECT_EQ(manifest.Sprites.at("ui/coin").Pivot, (std::array<double, 2>{0.5, 0.5}));

  const SpriteEntry& big = manifest.Sprites.at("hub/background_0");
  // With padding the sprite needs 90 + 2 * 2 = 94 px, more than the 64 px page, so it gets its own
  // image. That image has no ring, hence the rectangle at 0,0.
  EXPECT_EQ(big.ImagePath, "art/big_hub_background_0.qoi");
  EXPECT_EQ(big.Area, (Rect{0, 0, 90, 20}));

  // Each folder has pages of its own, so a screen loads only its folders' pages.
  EXPECT_EQ(manifest.Sprites.at("carrots/mole_01").ImagePath, "art/atlas_carrots_0.qoi");
  EXPECT_EQ(manifest.Sprites.at("carrots/mole_02").ImagePath, "art/atlas_carrots_0.qoi");
  EXPECT_EQ(manifest.Sprites.at("ui/coin").ImagePath, "art/atlas_ui_0.qoi");

  // Each sprite's pixels sit at its rect, with the padding ring extruded from its edges.
  for (const SpriteSource& source : sources) {
    SCOPED_TRACE(source.Name);
    const SpriteEntry& entry = manifest.Sprites.at(source.Name);
    Image page = Image::Load(root / "out" / entry.ImagePath);
    Image original = Image::Load(source.Png);
    EXPECT_EQ(page.Crop(entry.Area).Bytes(), original.Bytes());
    // Only atlas pages have a padding ring to check.
    if (entry.ImagePath.find("atlas_") == std::string::npos) continue;
    const Rect& r = entry.Area;
    ASSERT_GE(r.X, 2);
    ASSERT_GE(r.Y, 2);
    // Two pixels up and left of the sprite is the outermost corner of the ring, which must repeat
    // the sprite's first pixel.
    EXPECT_EQ(std::vector<uint8_t>(page.Pixel(r.X - 2, r.Y - 2), page.Pixel(r.X - 2, r.Y - 2) + 4),
              std::vector<uint8_t>(original.Pixel(0, 0), original.Pixel(0, 0) + 4));
    // Last column of the ring: for X = 2 and W = 20 the sprite covers columns 2 to 21 and the ring
    // 22 and 23, so this gives 23.
    int right = r.X + r.W + 1;
    int bottom = r.Y + r.H + 1;
    ASSERT_LT(right, page.Width());
    ASSERT_LT(bottom, page.Height());
    EXPECT_EQ(std::vector<uint8_t>(page.Pixel(right, bottom), page.Pixel(right, bottom) + 4),
              std::vector<uint8_t>(original.Pixel(r.W - 1, r.H - 1),
                                   original.Pixel(r.W - 1, r.H - 1) + 4));
  }

  // The leftover page must be gone although this build wrote no page of that name, while a file
  // that is not an atlas page must survive.
  EXPECT_FALSE(fs::exists(root / "out" / "art" / "atlas_7.png"));
  EXPECT_TRUE(fs::exists(root / "out" / "art" / "keep.txt"));
  EXPECT_NE(log.str().find("sprites.json"), std::string::npos);
}

TEST_F(AtlasBuilderTest, FaultsNameTheSource) {
  struct Case {
    const char* label;
    std::vector<SpriteSource> sources;
    const char* mentions;
  };
  SpriteSource good = Add("ui/a", 4, 4, 1);
  SpriteSource badPivot = Add("ui/b", 4, 4, 1, "data-pivot=\"left\"");
  SpriteSource twin = Add("ui/c", 4, 4, 1);
  // The twin has its own valid files, so the clash of names is the only fault in its case.
  twin.Name = "ui/a";
  SpriteSource missingPng = Add("ui/d", 4, 4, 1);
  fs::remove(missingPng.Png);
  const Case cases[] = {
      {"bad pivot", {good, badPivot}, "ui_b.svg"},
      {"two sources for one name", {good, twin}, "ui/a"},
      {"missing PNG", {good, missingPng}, "ui_d.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::ostringstream log;
    try {
      BuildAtlas(c.sources, {}, root / "out", log);
      // A non-fatal failure, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const ArtError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
    // A failed build must not leave a manifest. The cases share one output directory, so a file
    // written by one would also show up in the next.
    EXPECT_FALSE(fs::exists(root / "out" / "sprites.json"));
  }
}

TEST_F(AtlasBuilderTest, ReadsTheSourceList) {
  fs::path list = root / "sprites.list";
  // The empty line in the middle must be skipped, not reported. The listed paths do not exist, so
  // reading the list must not depend on the files.
  std::ofstream(list) << "hub/cloud\t/a/hub/cloud.svg\t/b/hub/cloud.png\n\n"
                      << "ui/coin\t/a/ui/coin.svg\t/b/ui/coin.png\n";
  auto sources = ReadSourceList(list);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[1].Name, "ui/coin");
  EXPECT_EQ(sources[1].Png, fs::path("/b/ui/coin.png"));

  // Opening the file again truncates it, leaving one line without tabs.
  std::ofstream(list) << "just a name\n";
  EXPECT_THROW(ReadSourceList(list), ArtError);
}

}  // namespace
}  // namespace farm::art
