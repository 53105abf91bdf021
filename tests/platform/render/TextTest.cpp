/*
 * Renders small scenes and measures which pixels are lit, so placement, clipping and colour are
 * judged by what reaches the window. World text comes from AddText, which gives each TextRenderer
 * an object of its own, while overlay labels come from a component that asks for them in its
 * Update. The tests change a field, measure again and compare the boxes, and use counters for work
 * that pixels cannot show. The limits count on a window 64 pixels wide with the world origin at
 * pixel 32.
 */
#include "RenderFixture.h"
#include "platform/render/Overlay.h"
#include "platform/render/ScreenOverlay.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/TextRenderer.h"

namespace platform::testing {
namespace {

class TextTest : public RenderFixture {
 protected:
  TextRenderer* AddText(const std::string& text, TextAnchor anchor, Vector3 position = {}) {
    GameObject* g = scene_->CreateObject("Text");
    g->GetTransform().SetPosition(position);
    auto* t = g->AddComponent<TextRenderer>();
    t->Text = text;
    t->FontSize = 6;  // canvas pixels; 8 are a world unit here, so about 24 window pixels
    t->Anchor = anchor;
    return t;
  }
};

struct AnchorCase {
  TextAnchor anchor;
  // Where the text lies from its position at the window centre: -1 before, 0 around, +1 after.
  int dx, dy;
};

TEST_F(TextTest, AnchorPlacesTheBlockAroundThePosition) {
  const AnchorCase cases[] = {
      {TextAnchor::UpperLeft, 1, 1},    {TextAnchor::UpperCenter, 0, 1},
      {TextAnchor::MiddleCenter, 0, 0}, {TextAnchor::MiddleRight, -1, 0},
      {TextAnchor::LowerLeft, 1, -1},   {TextAnchor::LowerRight, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    TextRenderer* t = AddText("Ho", c.anchor);
    SDL_Rect box = LitBox();
    ASSERT_GT(box.w, 4);
    ASSERT_GT(box.h, 4);
    // A box ending by 33 lies before the centre, and one starting at 31 or later lies after it. So
    // 33 to 50 gives 1 and 20 to 44 gives 0. Window y grows downwards, which is why the upper
    // anchors expect +1.
    auto side = [](int from, int to) { return to <= 33 ? -1 : from >= 31 ? 1 : 0; };
    EXPECT_EQ(side(box.x, box.x + box.w), c.dx) << box.x << " " << box.w;
    EXPECT_EQ(side(box.y, box.y + box.h), c.dy) << box.y << " " << box.h;
    // LitBox measures whatever is lit, so this text has to be gone before the next case is
    // measured.
    scene_->Destroy(&t->Owner());
    Frame();
  }
}

// A price on a page sliding under its panel's mask: only the part inside the mask shows.
TEST_F(TextTest, TextDrawnInsideAMaskIsClippedByIt) {
  TextRenderer* t = AddText("WWWW", TextAnchor::MiddleCenter);
  const SDL_Rect whole = LitBox();
  // Clipping would prove nothing unless the text reached past the centre on both sides.
  ASSERT_LT(whole.x, 28);
  ASSERT_GT(whole.x + whole.w, 36);
  // The left half of the window, a sibling of the text.
  GameObject* m = scene_->CreateObject("Mask");
  m->GetTransform().SetPosition({-1, 0, 0});
  auto* mask = m->AddComponent<SpriteMask>();
  mask->Size = {1, 2};
  // With its pivot on the left edge the mask spans x from -1 to 0, which is window pixels 0 to 32.
  mask->Pivot = {0, 0.5f};
  EXPECT_EQ(LitBox().w, whole.w) << "not masked unless asked";
  t->MaskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  const SDL_Rect clipped = LitBox();
  EXPECT_EQ(clipped.x, whole.x);
  EXPECT_LE(clipped.x + clipped.w, 32);
  m->SetActive(false);
  EXPECT_EQ(LitBox().w, 0) << "no mask: not drawn";
}

TEST_F(TextTest, GlyphsAreRedrawnOnlyWhenTextOrSizeChange) {
  TextRenderer* t = AddText("12", TextAnchor::MiddleCenter);
  system_->RenderFrame(false);
  system_->RenderFrame(false);
  EXPECT_EQ(t->Glyphs().RenderCount(), 1u);
  SDL_Rect narrow = LitBox();

  t->Text = "1234";
  SDL_Rect wide = LitBox();
  EXPECT_EQ(t->Glyphs().RenderCount(), 2u);
  EXPECT_GT(wide.w, narrow.w);

  t->FontSize = 9;
  SDL_Rect tall = LitBox();
  EXPECT_EQ(t->Glyphs().RenderCount(), 3u);
  EXPECT_GT(tall.h, wide.h);

  // Colour is applied when drawing: no new glyphs, but the new colour shows.
  t->Color = {1, 0, 0, 1};
  std::vector<Rgb> frame = Pixels();
  EXPECT_EQ(t->Glyphs().RenderCount(), 3u);
  int brightest = 0, stray = 0;
  for (const Rgb& p : frame) {
    // Each comparison adds 0 or 1, so this counts pixels that still hold green or blue, such as
    // white left from the earlier colour.
    stray += p.g != 0 || p.b != 0;
    brightest = std::max(brightest, p.r);
  }
  EXPECT_EQ(stray, 0);
  EXPECT_GT(brightest, 200);

  // A camera that shows more of the world needs smaller glyphs.
  camera_->OrthographicSize = 2;
  system_->RenderFrame(false);
  EXPECT_EQ(t->Glyphs().RenderCount(), 4u);
  EXPECT_LT(t->Glyphs().PixelSize(), 20);
}

// Asks for its label again on each Update, so disabling the component is enough to make the label
// disappear.
class LabelMaker : public Component {
 public:
  SDL_FRect Rect{0, 0, 64, 20};
  TextAnchor Alignment = TextAnchor::UpperRight;
  void Update() override { Overlay::Label(Rect, "ms", 14, Alignment, {1, 1, 1, 1}); }
};

TEST_F(TextTest, LabelsAreAskedForEachFrameInTopLeftPixels) {
  std::string error;
  ASSERT_TRUE(system_->SceneCreated(*scene_, error)) << error;
  auto* maker = scene_->CreateObject("Stats")->AddComponent<LabelMaker>();
  Frame();
  EXPECT_EQ(Overlay::LabelCount(), 1u);
  SDL_Rect box = LitBox();
  EXPECT_GE(box.x, 32) << "aligned to the right";
  EXPECT_LE(box.x + box.w, 64);
  EXPECT_LE(box.y + box.h, 22) << "at the top";
  EXPECT_GT(box.w, 4);

  maker->Rect = {0, 44, 64, 20};
  maker->Alignment = TextAnchor::LowerLeft;
  Frame();
  box = LitBox();
  EXPECT_LE(box.x + box.w, 32);
  EXPECT_GE(box.y, 40);

  // The fade covers labels.
  auto* fade = scene_->CreateObject("Fade")->AddComponent<ScreenOverlay>();
  fade->Color = {0, 0, 0, 1};
  Frame();
  EXPECT_EQ(LitBox().w, 0);
  // The fade has to be clear again, or it would hide the label and the last check would pass for
  // the wrong reason.
  fade->SetAlpha(0);

  maker->SetEnabled(false);
  Frame();
  EXPECT_EQ(Overlay::LabelCount(), 0u);
  EXPECT_EQ(LitBox().w, 0);
}

}  // namespace
}  // namespace platform::testing
