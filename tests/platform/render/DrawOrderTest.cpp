/*
 * Checks which of several overlapping renderables ends up in front, and what a frame counts as
 * drawn, culled or batched. The order tests give sprites at the centre of the window a sorting
 * order and a z, then read back one pixel, whose colour tells which was drawn last. A full-window
 * panel and overlays stand for the passes above the world. The counting tests render a frame first
 * and then read LastFrame.
 */
#include <vector>

#include "RenderFixture.h"
#include "platform/render/ScreenOverlay.h"

namespace platform::testing {
namespace {

// A screen-space panel drawn with plain SDL calls, as UI elements may be.
class TestPanel : public Renderable {
 public:
  Rgb Fill = kWhite;
  RenderPass Pass() const override { return RenderPass::UI; }
  void Draw(RenderContext& ctx) override {
    SDL_SetRenderDrawColor(ctx.renderer, Fill.r, Fill.g, Fill.b, 255);
    SDL_RenderFillRect(ctx.renderer, nullptr);
  }
};

struct Layer {
  const char* sprite;
  int order;
  float z;
};

struct OrderCase {
  const char* name;
  std::vector<Layer> layers;  // created in this order, all at the centre
  Rgb top;
};

using DrawOrderTest = RenderFixture;

TEST_F(DrawOrderTest, SortingOrderThenZThenRegistration) {
  const OrderCase cases[] = {
      {"higher sorting order is in front", {{"red", 1, 5}, {"green", 0, -5}}, kRed},
      {"lower z is in front", {{"green", 0, -1}, {"red", 0, 1}}, kGreen},
      {"lower z is in front, made first", {{"red", 0, 1}, {"green", 0, -1}}, kGreen},
      {"the later one wins a tie", {{"red", 0, 0}, {"green", 0, 0}, {"blue", 0, 0}}, kBlue},
      {"negative orders", {{"blue", -2, -9}, {"red", -1, 9}}, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GameObject*> made;
    for (const auto& l : c.layers) {
      GameObject* g = AddSprite(l.sprite, l.sprite, {0, 0, l.z});
      g->GetComponent<SpriteRenderer>()->SortingOrder = l.order;
      made.push_back(g);
    }
    EXPECT_EQ(Pixel(32, 32), c.top);
    // Removed so that the next case's sprites are alone at the centre; a leftover with a higher
    // order would cover them.
    for (GameObject* g : made) scene_->Destroy(g);
    Frame();
  }
}

TEST_F(DrawOrderTest, OrderFollowsChangesMadeBetweenFrames) {
  GameObject* red = AddSprite("Red", "red", {0, 0, 0});
  GameObject* green = AddSprite("Green", "green", {0, 0, 0});
  EXPECT_EQ(Pixel(32, 32), kGreen);
  red->GetTransform().SetPosition({0, 0, -1});
  EXPECT_EQ(Pixel(32, 32), kRed);
  green->GetComponent<SpriteRenderer>()->SortingOrder = 3;
  EXPECT_EQ(Pixel(32, 32), kGreen);
  // Enabling again registers again: last among equals.
  green->GetComponent<SpriteRenderer>()->SortingOrder = 0;
  red->GetTransform().SetPosition({0, 0, 0});
  red->SetActive(false);
  red->SetActive(true);
  EXPECT_EQ(Pixel(32, 32), kRed);
  // A parent's z moves its children.
  GameObject* parent = scene_->CreateObject("Parent");
  GameObject* blue = AddSprite("Blue", "blue", {0, 0, 0}, parent);
  // The child's own z stays 0, so its place in the order comes from the parent: at 5 it is behind
  // red, at -5 in front.
  parent->GetTransform().SetPosition({0, 0, 5});
  EXPECT_EQ(Pixel(32, 32), kRed);
  parent->GetTransform().SetPosition({0, 0, -5});
  EXPECT_EQ(Pixel(32, 32), kBlue);
  blue->GetComponent<SpriteRenderer>()->SetEnabled(false);
  EXPECT_EQ(Pixel(32, 32), kRed);
}

TEST_F(DrawOrderTest, UiOverWorldAndOverlayOverEverything) {
  GameObject* world = AddSprite("World", "red");
  // The sprite gets a far higher order than the panel below, so the panel can win only by its
  // pass.
  world->GetComponent<SpriteRenderer>()->SortingOrder = 1000;
  GameObject* panelObject = scene_->CreateObject("Panel");
  TestPanel* panel = panelObject->AddComponent<TestPanel>();
  panel->SortingOrder = -1000;
  panel->Fill = kGreen;
  EXPECT_EQ(Pixel(32, 32), kGreen);
  GameObject* fadeObject = scene_->CreateObject("Fade");
  auto* fade = fadeObject->AddComponent<ScreenOverlay>();
  fade->Color = {0, 0, 1, 1};
  EXPECT_EQ(Pixel(0, 0), kBlue);
  fade->SetAlpha(0);
  EXPECT_EQ(Pixel(0, 0), kGreen);
  fade->SetAlpha(0.5f);
  // Half of full blue over green leaves about 128 of each; the tolerance of 3 allows for rounding
  // in the blend.
  EXPECT_TRUE(Near(Pixel(0, 0), {0, 128, 128}, 3)) << Pixel(0, 0);
  // Among overlays the lower depth is in front.
  auto* second = scene_->CreateObject("Second")->AddComponent<ScreenOverlay>();
  second->Color = {1, 1, 1, 1};
  second->Depth = 0;
  // Opaque again, so that a fade in front gives pure blue and one behind would show white.
  fade->SetAlpha(1);
  EXPECT_EQ(Pixel(0, 0), kBlue);
}

TEST_F(DrawOrderTest, SameTextureSpritesShareOneDrawCall) {
  for (int i = 0; i < 5; ++i) AddSprite("S" + std::to_string(i), "white", {0, 0, -float(i)});
  system_->RenderFrame(false);
  EXPECT_EQ(system_->LastFrame().drawn, 5);
  EXPECT_EQ(system_->LastFrame().drawCalls, 1);
  // Another page in the middle of the order splits the run.
  AddSprite("Other", "other", {0, 0, -2.5f});
  system_->RenderFrame(false);
  // Three white sprites at z 0 to -2, the other page at -2.5, then two white ones at -3 and -4.
  EXPECT_EQ(system_->LastFrame().drawCalls, 3);
}

TEST_F(DrawOrderTest, SpritesOutsideTheViewAreCulled) {
  AddSprite("Inside", "red", {0, 0, 0});
  AddSprite("Edge", "red", {1.4f, 0, 0});  // one unit wide: still reaches into the view
  AddSprite("Right", "red", {1.6f, 0, 0});
  AddSprite("Below", "red", {0, -2.5f, 0});
  system_->RenderFrame(false);
  // The view reaches 1 unit from the centre. A sprite at 1.4 starts at 0.9 and is drawn; one at
  // 1.6 starts at 1.1, and one at y -2.5 ends at -2, so both are culled.
  EXPECT_EQ(system_->LastFrame().drawn, 2);
  EXPECT_EQ(system_->LastFrame().culled, 2);
}

TEST_F(DrawOrderTest, ClearsToTheCameraBackground) {
  camera_->BackgroundColor = {0, 1, 0, 0.2f};
  EXPECT_EQ(Pixel(5, 5), kGreen);
  camera_->SetEnabled(false);
  EXPECT_EQ(Pixel(5, 5), kBlack);
}

}  // namespace
}  // namespace platform::testing
