/*
 * Checks two services of the render system that report on the window: saving the frame as a PNG,
 * and turning an object into a window position. The screenshot is loaded back and sampled, so
 * size, placement and colour are tested through the file itself.
 */
#include "RenderFixture.h"
#include "platform/physics/BoxCollider2D.h"

namespace platform::testing {
namespace {

using ScreenshotTest = RenderFixture;

TEST_F(ScreenshotTest, WritesAPngOfTheCurrentFrameAtAnySize) {
  for (auto [w, h] : {std::pair{64, 64}, std::pair{120, 40}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // Reopen replaces the scene along with the window, so the sprite has to be added after it.
    Reopen(w, h);
    AddSprite("Red", "red", {-0.5f, 0, 0});  // left of the centre, one unit square
    std::string path = assets_ / "shot.png";
    std::string error;
    ASSERT_TRUE(system_->Screenshot(path, error)) << error;
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, w);
    EXPECT_EQ(png->h, h);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    auto at = [rgba](int x, int y) {
      const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
      return Rgb{p[0], p[1], p[2]};
    };
    // At 64x64 this is 32, and the samples fall at x 16 and 48. At 120x40 it is 20, and they fall
    // at x 50 and 70, the middle of the red square and its mirror place.
    int ppu = h / 2;  // half-height 1
    EXPECT_EQ(at(w / 2 - ppu / 2, h / 2), kRed);
    EXPECT_EQ(at(w / 2 + ppu / 2, h / 2), kBlack);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
  }
}

TEST_F(ScreenshotTest, AnUnwritablePathIsAnError) {
  std::string error;
  EXPECT_FALSE(system_->Screenshot(assets_ / "no/such/folder/shot.png", error));
  EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
}

TEST_F(ScreenshotTest, ObjectsHaveWindowPositions) {
  // 32 window pixels a unit, centre (32, 32), y down.
  GameObject* plain = scene_->CreateObject("Plain");
  plain->GetTransform().SetPosition({0.5f, 0.5f, 0});
  GameObject* sprite = AddSprite("Tall", "tall", {-0.5f, 0, 0});  // bounds centre 1 unit up
  GameObject* boxed = AddSprite("Boxed", "tall", {0, -0.5f, 0});
  boxed->AddComponent<BoxCollider2D>()->Offset = {0.25f, 0};
  // The plain object uses its own position and the sprite its bounds centre. The collider's centre
  // wins over the sprite's: (0.25, -0.5) gives (32 + 8, 32 + 16).
  const std::pair<GameObject*, Vector2> cases[] = {
      {plain, {48, 16}}, {sprite, {16, 0}}, {boxed, {40, 48}}};
  for (auto [object, expected] : cases) {
    SCOPED_TRACE(object->Name);
    Vector2 px;
    ASSERT_TRUE(system_->ObjectToWindow(*object, px));
    EXPECT_NEAR(px.x, expected.x, 1e-3);
    EXPECT_NEAR(px.y, expected.y, 1e-3);
  }
  camera_->SetEnabled(false);
  Vector2 px;
  EXPECT_FALSE(system_->ObjectToWindow(*plain, px));
}

}  // namespace
}  // namespace platform::testing
