// Frames drawn in part (what changed since the last frame) against the same frames drawn whole.
#include <functional>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/FrameDamage.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteBatch.h"
#include "platform/render/TextRenderer.h"

namespace platform::testing {
namespace {

// An 8x8 texture of its own, drawn through the batch; its pixels can be repainted.
class PaintedQuad : public Renderable {
 public:
  SDL_Texture* Texture = nullptr;
  bool UsesBatch() const override { return true; }
  RenderPass Pass() const override { return RenderPass::UI; }
  void Draw(RenderContext& ctx) override {
    // AddQuad hands back the quad's four vertices to fill in. They run clockwise on screen from
    // the top left, each with the matching texture corner, and stay the same from frame to frame,
    // so only new texture pixels can make this quad look different.
    SDL_Vertex* v = ctx.batch->AddQuad(Texture);
    const SDL_Color c{255, 255, 255, 255};
    v[0] = {{40, 40}, c, {0, 0}};
    v[1] = {{48, 40}, c, {1, 0}};
    v[2] = {{48, 48}, c, {1, 1}};
    v[3] = {{40, 48}, c, {0, 1}};
  }
};

// A panel drawn with SDL itself: such a frame cannot be drawn in part.
class DirectPanel : public Renderable {
 public:
  RenderPass Pass() const override { return RenderPass::UI; }
  void Draw(RenderContext& ctx) override {
    SDL_Rect r{8, 8, 16, 16};
    SDL_SetRenderDrawColor(ctx.renderer, 0, 0, 255, 255);
    SDL_RenderFillRect(ctx.renderer, &r);
  }
};

// Draws a changed scene as the system chooses, then again after InvalidateFrame, and compares the
// two. Each test gets the statistics of the first of these frames in last_ through
// ExpectSameAsWhole and checks there whether it was drawn whole.
class DamageTest : public RenderFixture {
 protected:
  // 256 pixels square, 8 pixels a unit: the atlas's sprites at their own size.
  void SetUp() override {
    Open(256, 256);
    camera_->OrthographicSize = 16;
  }

  GameObject* Sprite(const std::string& sprite, Vector3 at, int order = 0) {
    GameObject* g = AddSprite(sprite + std::to_string(made_++), sprite, at);
    g->GetComponent<SpriteRenderer>()->SortingOrder = order;
    return g;
  }
  SpriteRenderer* Renderer(GameObject* g) { return g->GetComponent<SpriteRenderer>(); }

  // The frame as drawn now, then the same frame drawn whole.
  void ExpectSameAsWhole(const std::string& what) {
    std::vector<Rgb> drawn = Pixels();
    // Read before the frame is invalidated and drawn again, because LastFrame then describes the
    // whole redraw.
    const RenderSystem::FrameStats stats = system_->LastFrame();
    system_->InvalidateFrame();
    std::vector<Rgb> whole = Pixels();
    ASSERT_TRUE(system_->LastFrame().wholeFrame);
    ASSERT_EQ(drawn.size(), whole.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      if (drawn[i] == whole[i]) continue;
      if (differ++ == 0) first = i;
    }
    EXPECT_EQ(differ, 0u) << what << ": first at (" << first % 256 << ", " << first / 256
                          << "): " << drawn[first] << " drawn, " << whole[first] << " whole";
    // A failed ASSERT above returns from this helper alone, so last_ then still holds the previous
    // case's figures.
    last_ = stats;
  }

  int made_ = 0;
  RenderSystem::FrameStats last_;
};

// setup builds the starting scene and change alters it after two frames have been drawn. Both
// reach the objects through variables captured by reference, since the objects do not exist yet
// when the table is built.
struct ChangeCase {
  const char* name;
  std::function<void()> setup;
  std::function<void()> change;
};

// Each case draws its scene whole, changes it and draws again: only in part, and the same pixels.
TEST_F(DamageTest, ChangedFramesMatchAWholeRedraw) {
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  TextRenderer* text = nullptr;
  PaintedQuad* painted = nullptr;
  SDL_Texture* texture = nullptr;
  const std::vector<ChangeCase> cases = {
      {"an item moved",
       [&] {
         a = Sprite("red", {-5, 2, 0});
       },
       [&] {
         a->GetTransform().SetPosition({6, -3, 0});
       }},
      {"an item moved by a part of a pixel",
       [&] {
         a = Sprite("split", {1, 1, 0});
       },
       [&] {
         // 0.06 * 8 is about half a pixel to the right and 0.44 * 8 about three and a half up, so
         // the sprite does not land on whole pixels.
         a->GetTransform().SetPosition({1.06f, 1.44f, 0});
       }},
      {"an item removed",
       [&] {
         a = Sprite("green", {3, 3, 0});
       },
       [&] { a->SetActive(false); }},
      {"an item appeared",
       [&] {
         a = Sprite("white", {0, 0, 0});
       },
       [&] {
         b = Sprite("blue", {0.5f, 0.5f, 0});
       }},
      {"alpha changed over another",
       [&] {
         a = Sprite("white", {0, 0, 0});
         b = Sprite("red", {0.5f, 0, 0}, 1);
       },
       [&] { Renderer(b)->Color.a = 0.4f; }},
      {"order changed",
       [&] {
         a = Sprite("red", {0, 0, 0}, 0);
         b = Sprite("green", {0.5f, 0.5f, 0}, 1);
       },
       [&] {
         // Red goes from 0 to 2 and green stays at 1, so what swaps is only which one covers the
         // overlap; neither item moves.
         Renderer(a)->SortingOrder = 2;
         Renderer(b)->SortingOrder = 1;
       }},
      {"moved under an overlapping item",
       [&] {
         a = Sprite("blue", {0, 0, 0}, 1);
         b = Sprite("other", {9, 0, 0});
       },
       [&] {
         b->GetTransform().SetPosition({0.4f, -0.3f, 0});
       }},
      {"a turned item moved",
       [&] {
         a = Sprite("split", {-2, 0, 0});
         a->GetTransform().SetEulerAngles({0, 0, 30});
       },
       [&] {
         a->GetTransform().SetPosition({-0.7f, 1.3f, 0});
       }},
      {"a stretched item moved over another",
       [&] {
         b = Sprite("green", {0, 0, 0});
         a = Sprite("split", {-3, 0, 0}, 1);
         a->GetTransform().SetLocalScale({2.7f, 1.9f, 1});
       },
       [&] {
         a->GetTransform().SetPosition({-1.3f, 0.45f, 0});
       }},
      {"a mirrored item moved over another",
       [&] {
         b = Sprite("white", {0, 0, 0});
         a = Sprite("split", {-2, 0.5f, 0}, 1);
         Renderer(a)->FlipX = true;
       },
       [&] {
         a->GetTransform().SetPosition({-0.4f, 0.2f, 0});
       }},
      {"text changed",
       [&] {
         GameObject* g = scene_->CreateObject("Text");
         text = g->AddComponent<TextRenderer>();
         text->Text = "12";
         text->FontSize = 4;
         Sprite("red", {0, 0, 0});
       },
       [&] { text->Text = "345"; }},
      {"a texture's pixels changed",
       [&] {
         texture =
             SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 8, 8);
         // 64 pixels are 8 rows of 8, and the 32 passed to the update is the row length in bytes,
         // 8 pixels of 4 bytes each.
         std::vector<Uint32> red(64, 0xFFFF0000);
         SDL_UpdateTexture(texture, nullptr, red.data(), 32);
         painted = scene_->CreateObject("Painted")->AddComponent<PaintedQuad>();
         painted->Texture = texture;
       },
       [&] {
         std::vector<Uint32> green(64, 0xFF00FF00);
         SDL_UpdateTexture(texture, nullptr, green.data(), 32);
         // The quad keeps its vertices and its texture pointer, so nothing in it shows the new
         // pixels; this call reports them.
         SpriteBatch::TextureChanged(texture);
       }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReplaceScene();
    GoLive();
    // The new scene needs a camera of its own, and camera_ must point at it before the cases use
    // it.
    GameObject* cam = scene_->CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -10});
    camera_ = cam->AddComponent<Camera>();
    camera_->BackgroundColor = {0.2f, 0.3f, 0.4f, 1};
    camera_->OrthographicSize = 16;
    c.setup();
    system_->InvalidateFrame();
    // The first of these frames is the whole one asked for above; the second finds nothing changed
    // and gives the baseline of no damage. Without them the change would be measured against a
    // frame from the previous case.
    system_->RenderFrame(false);
    system_->RenderFrame(false);
    EXPECT_FALSE(system_->LastFrame().wholeFrame);
    EXPECT_EQ(system_->LastFrame().damagedPixels, 0) << "nothing changed";
    c.change();
    ExpectSameAsWhole(c.name);
    EXPECT_FALSE(last_.wholeFrame);
    EXPECT_GT(last_.damagedPixels, 0);
    // Half the window is 32768 pixels. A frame that repainted nearly everything would match too,
    // so the bound shows that drawing in part saved work.
    EXPECT_LT(last_.damagedPixels, 256 * 256 / 2);
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
  }
}

struct WholeCase {
  const char* name;
  std::function<void(GameObject*)> change;
};

// What every pixel may depend on draws the frame whole; so does a renderable that calls SDL.
TEST_F(DamageTest, FramesDrawnWhole) {
  const WholeCase cases[] = {
      {"the camera moved",
       [&](GameObject*) {
         camera_->GetTransform().SetPosition({0.5f, 0, -10});
       }},
      {"the background changed",
       [&](GameObject*) {
         camera_->BackgroundColor = {1, 0, 0, 1};
       }},
      {"most of the screen changed",
       [&](GameObject* big) {
         // A one-unit sprite scaled by 30 covers 240 x 240 of the 256 x 256 pixels, about 88
         // percent, and is shifted here by 2 pixels, so most of the screen counts as changed.
         big->GetTransform().SetPosition({0.25f, 0, 0});
       }},
      {"a renderable draws with SDL itself",
       [&](GameObject*) { scene_->CreateObject("Panel")->AddComponent<DirectPanel>(); }},
      {"tracking turned off", [&](GameObject*) { system_->SetDamageTracking(false); }},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReplaceScene();
    GoLive();
    GameObject* cam = scene_->CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -10});
    camera_ = cam->AddComponent<Camera>();
    camera_->OrthographicSize = 16;
    GameObject* big = Sprite("white", {0, 0, 0});
    big->GetTransform().SetLocalScale({30, 30, 1});
    Sprite("red", {3, 3, 0}, 1);
    // The last case turns tracking off, so each case starts by turning it on. The ASSERT below
    // then proves that the scene can be drawn in part before the change.
    system_->SetDamageTracking(true);
    system_->RenderFrame(false);
    system_->RenderFrame(false);
    ASSERT_FALSE(system_->LastFrame().wholeFrame);
    c.change(big);
    ExpectSameAsWhole(c.name);
    EXPECT_TRUE(last_.wholeFrame);
  }
  system_->SetDamageTracking(true);
}

// The damage of a frame: the old and the new places of what changed, on whole tiles.
TEST(FrameDamageTest, RectanglesCoverOldAndNewPlaces) {
  auto quad = [](uint64_t owner, SDL_Rect bounds) {
    RecordedQuad q;
    q.owner = owner;
    q.bounds = bounds;
    q.v[0].position = {float(bounds.x), float(bounds.y)};
    return q;
  };
  const FrameView view{320, 320, 1, 0, 0, {0, 0, 0, 255}};
  FrameDamage damage;
  std::vector<SDL_Rect> rects;
  std::vector<RecordedQuad> first = {quad(1, {10, 10, 8, 8}), quad(2, {200, 200, 8, 8})};
  EXPECT_FALSE(damage.Compute(first, view, rects)) << "the first frame is drawn whole";
  // Keep makes these quads and this view what the next Compute compares with, so it follows each
  // Compute whose frame is taken as drawn.
  damage.Keep(first, view);

  std::vector<RecordedQuad> moved = {quad(1, {100, 10, 8, 8}), quad(2, {200, 200, 8, 8})};
  ASSERT_TRUE(damage.Compute(moved, view, rects));
  // On 32-pixel tiles, x 10 to 18 lies in the tile at 0 and x 100 to 108 in the one at 96. Quad 2
  // did not move and adds nothing.
  const std::vector<SDL_Rect> expected = {{0, 0, 32, 32}, {96, 0, 32, 32}};
  ASSERT_EQ(rects.size(), expected.size());
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_TRUE(SDL_RectEquals(&rects[i], &expected[i])) << i;
  }
  damage.Keep(moved, view);

  std::vector<RecordedQuad> same = {quad(1, {100, 10, 8, 8}), quad(2, {200, 200, 8, 8})};
  ASSERT_TRUE(damage.Compute(same, view, rects));
  // rects still held two entries before this call, so Compute must clear old results.
  EXPECT_TRUE(rects.empty());
  damage.Keep(same, view);

  FrameView resized = view;
  resized.width = 400;
  std::vector<RecordedQuad> again = same;
  EXPECT_FALSE(damage.Compute(again, resized, rects)) << "a resize draws whole";
}

}  // namespace
}  // namespace platform::testing
