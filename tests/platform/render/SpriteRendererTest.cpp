/*
 * Checks the sprite renderer in two ways: by the bounds it computes, and by the pixels it puts in
 * the window. The table tests build a fresh sprite for each case, set its transform and flips,
 * compare, then destroy it and run a frame so that the next case starts with an empty scene. With
 * the fixture's camera a world unit is 32 window pixels and the origin is at (32, 32).
 */
#include "RenderFixture.h"

namespace platform::testing {
namespace {

struct BoundsCase {
  const char* name;
  const char* sprite;
  Vector3 position;
  Vector3 scale;
  float rotation;  // degrees about z
  bool flipY;
  // The expected world-space corners; min stays below max even when the sprite is mirrored.
  Vector2 min, max;
};

using SpriteRendererTest = RenderFixture;

TEST_F(SpriteRendererTest, BoundsFollowPivotScaleRotationAndMirroring) {
  const BoundsCase cases[] = {
      {"centre pivot", "red", {1, 2, 0}, {1, 1, 1}, 0, false, {0.5f, 1.5f}, {1.5f, 2.5f}},
      {"bottom pivot", "tall", {0, 0, 0}, {1, 1, 1}, 0, false, {-0.25f, 0}, {0.25f, 2}},
      {"scaled", "tall", {0, 0, 0}, {2, 0.5f, 1}, 0, false, {-0.5f, 0}, {0.5f, 1}},
      {"mirrored in y", "tall", {0, 0, 0}, {1, -1, 1}, 0, false, {-0.25f, -2}, {0.25f, 0}},
      {"mirrored in x", "split", {0, 0, 0}, {-1, 1, 1}, 0, false, {-1, -0.5f}, {1, 0.5f}},
      {"turned a quarter", "tall", {0, 0, 0}, {1, 1, 1}, 90, false, {-2, -0.25f}, {0, 0.25f}},
      {"flipped about the pivot", "tall", {0, 0, 0}, {1, 1, 1}, 0, true, {-0.25f, -2}, {0.25f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* g = AddSprite("S", c.sprite, c.position);
    g->GetTransform().SetLocalScale(c.scale);
    // For the quarter turn, the tall sprite covers x -0.25 to 0.25 and y 0 to 2 before turning.
    // Counterclockwise, (x, y) becomes (-y, x), which gives x -2 to 0 and y -0.25 to 0.25.
    g->GetTransform().SetLocalEulerAngles({0, 0, c.rotation});
    auto* r = g->GetComponent<SpriteRenderer>();
    // The flip mirrors about the pivot, not the middle, so a sprite standing on its pivot hangs
    // below it: y 0 to 2 becomes -2 to 0.
    r->FlipY = c.flipY;
    Bounds2D b = r->Bounds();
    EXPECT_NEAR(b.Min.x, c.min.x, 1e-5);
    EXPECT_NEAR(b.Min.y, c.min.y, 1e-5);
    EXPECT_NEAR(b.Max.x, c.max.x, 1e-5);
    EXPECT_NEAR(b.Max.y, c.max.y, 1e-5);
    scene_->Destroy(g);
    Frame();
  }
}

TEST_F(SpriteRendererTest, ExtentsAreInTheSpritesOwnUnits) {
  GameObject* g = AddSprite("Tall", "tall");
  g->GetTransform().SetLocalScale({3, 3, 1});
  auto* r = g->GetComponent<SpriteRenderer>();
  // Extents are half the size: 0.5 by 2 units gives 0.25 and 1. The scale of 3 shows up only in
  // the bounds.
  EXPECT_NEAR(r->SpriteExtents().x, 0.25f, 1e-6);
  EXPECT_NEAR(r->SpriteExtents().y, 1, 1e-6);
  EXPECT_NEAR(r->Bounds().Extents().y, 3, 1e-5);
  r->Sprite = SpriteRef();
  EXPECT_EQ(r->SpriteExtents().x, 0);
  Bounds2D empty = r->Bounds();
  EXPECT_EQ(empty.Min.x, empty.Max.x);
}

// The split sprite is red on its left half and blue on its right; it spans the window's middle.
struct PictureCase {
  const char* name;
  Vector3 scale;
  float rotation;
  bool flipX;
  Rgb left, right;  // at window x 20 and 44, y 32
};

TEST_F(SpriteRendererTest, MirroringAndTurningShowOnScreen) {
  // A flip and a negative scale each swap the halves, so together they cancel out.
  const PictureCase cases[] = {
      {"as drawn", {1, 1, 1}, 0, false, kRed, kBlue},
      {"flip x", {1, 1, 1}, 0, true, kBlue, kRed},
      {"negative scale x", {-1, 1, 1}, 0, false, kBlue, kRed},
      {"flip and negative scale", {-1, 1, 1}, 0, true, kRed, kBlue},
      {"half a turn", {1, 1, 1}, 180, false, kBlue, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* g = AddSprite("Split", "split");
    g->GetTransform().SetLocalScale(c.scale);
    g->GetTransform().SetLocalEulerAngles({0, 0, c.rotation});
    g->GetComponent<SpriteRenderer>()->FlipX = c.flipX;
    EXPECT_EQ(Pixel(20, 32), c.left);
    // Reads the frame drawn by the line above, without drawing again.
    EXPECT_EQ(Pixel(44, 32, false), c.right);
    scene_->Destroy(g);
    Frame();
  }
}

TEST_F(SpriteRendererTest, PivotPlacesTheSpriteOnItsPosition) {
  // Bottom pivot at the window centre: the sprite rises from there.
  AddSprite("Tall", "tall", {0, 0, 0});
  // The sprite is 64 pixels high from y 32 upward, so y 20 is inside it and y 44 is below its
  // foot.
  EXPECT_EQ(Pixel(32, 20), kWhite);
  EXPECT_EQ(Pixel(32, 44, false), kBlack);
}

TEST_F(SpriteRendererTest, ColourTintsAndAlphaBlends) {
  GameObject* g = AddSprite("White", "white");
  auto* r = g->GetComponent<SpriteRenderer>();
  r->Color = {1, 0, 1, 1};
  EXPECT_EQ(Pixel(32, 32), (Rgb{255, 0, 255}));
  r->Color = {1, 1, 1, 0.5f};
  // Half of white over the black background is about 128; the tolerance allows for rounding in the
  // blend.
  EXPECT_TRUE(Near(Pixel(32, 32), {128, 128, 128}, 3)) << Pixel(32, 32, false);
  r->SetAlpha(0);
  EXPECT_EQ(Pixel(32, 32), kBlack);
}

TEST_F(SpriteRendererTest, SpriteChangesAtRunTime) {
  GameObject* g = AddSprite("S", "red");
  auto* r = g->GetComponent<SpriteRenderer>();
  EXPECT_EQ(Pixel(32, 32), kRed);
  r->SetSpriteName("green");
  EXPECT_EQ(Pixel(32, 32), kGreen);
  r->SetSprite(SpriteRef("other"));
  // This sprite is on another page, so the change also switches textures.
  EXPECT_EQ(Pixel(32, 32), kYellow);
  r->SetSpriteName("no/such/sprite");  // warns and shows nothing
  EXPECT_FALSE(r->Sprite);
  EXPECT_EQ(Pixel(32, 32), kBlack);
}

}  // namespace
}  // namespace platform::testing
