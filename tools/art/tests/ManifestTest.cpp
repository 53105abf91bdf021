/*
 * Checks how sprite names are grouped into numbered sequences and how the manifest survives its
 * JSON form. The grouping tests call BuildSequences directly with bare names, so they need no
 * images. The manifest tests work on strings in memory: one compares the fields after a round
 * trip, one looks for the expected keys, and one feeds in broken documents that must raise
 * ArtError.
 */
#include "Manifest.h"

#include <gtest/gtest.h>

#include "ArtError.h"

namespace farm::art {
namespace {

TEST(BuildSequences, GroupsNumberedNamesInNumericOrder) {
  // Four names must stay out of the result: "ui/coin" has no number, "ui/_01" nothing before the
  // underscore, "ui/arrow_left" no digits and "b/x_2y" a letter after them. A single frame still
  // forms a sequence, and equal stems in different folders stay apart.
  auto sequences =
      BuildSequences({"carrots/mole_10", "carrots/mole_02", "carrots/mole_01", "hub/fence_1",
                      "hub/fence_0", "ui/coin", "ui/_01", "ui/arrow_left", "b/x_2y", "a/mole_01"});
  std::map<std::string, std::vector<std::string>> expected = {
      {"a/mole", {"a/mole_01"}},
      {"carrots/mole", {"carrots/mole_01", "carrots/mole_02", "carrots/mole_10"}},
      {"hub/fence", {"hub/fence_0", "hub/fence_1"}},
  };
  EXPECT_EQ(sequences, expected);
}

TEST(BuildSequences, SameNumberTwiceIsAnError) {
  // Both suffixes have the value 1, so their order would be undecided.
  EXPECT_THROW(BuildSequences({"a/x_1", "a/x_01"}), ArtError);
}

TEST(Manifest, JsonRoundTripKeepsEveryField) {
  Manifest manifest;
  manifest.Ppu = 540;
  manifest.Sprites["carrots/mole_01"] = {"art/atlas_0.png", {2, 4, 100, 50}, {0.5, 0.0}};
  manifest.Sprites["ui/coin"] = {"art/atlas_1.png", {10, 20, 30, 40}, {0.5, 0.5}};
  manifest.Sequences["carrots/mole"] = {"carrots/mole_01"};

  Manifest back = Manifest::FromJson(manifest.ToJson());
  EXPECT_EQ(back.Ppu, 540);
  ASSERT_EQ(back.Sprites.size(), 2u);
  const SpriteEntry& mole = back.Sprites.at("carrots/mole_01");
  EXPECT_EQ(mole.ImagePath, "art/atlas_0.png");
  EXPECT_EQ(mole.Area, (Rect{2, 4, 100, 50}));
  EXPECT_EQ(mole.Pivot, (std::array<double, 2>{0.5, 0.0}));
  EXPECT_EQ(back.Sequences, manifest.Sequences);
}

TEST(Manifest, WritesTheDocumentedShape) {
  Manifest manifest;
  manifest.Sprites["a"] = {"art/atlas_0.png", {1, 2, 3, 4}, {0.5, 0.0}};
  std::string json = manifest.ToJson();
  for (const char* key :
       {"\"ppu\"", "\"sprites\"", "\"sequences\"", "\"image\"", "\"rect\"", "\"pivot\""}) {
    EXPECT_NE(json.find(key), std::string::npos) << key;
  }
}

TEST(Manifest, MalformedJsonIsReported) {
  // In turn: a truncated document, a missing "sequences" key, a rectangle with three numbers
  // instead of four, and text where a number belongs.
  const char* bad[] = {
      "{",
      R"({"ppu": 540, "sprites": {}})",
      R"({"ppu": 540, "sprites": {"a": {"image": "x", "rect": [1, 2, 3], "pivot": [0, 0]}},
          "sequences": {}})",
      R"({"ppu": "many", "sprites": {}, "sequences": {}})",
  };
  for (const char* text : bad) EXPECT_THROW(Manifest::FromJson(text), ArtError) << text;
}

}  // namespace
}  // namespace farm::art
