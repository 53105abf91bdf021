/*
 * Builds rects, images, buttons and text in a scene, feeds pointer events at window pixels and
 * compares the resulting rectangles, hits, clicks and glyph textures with worked numbers.
 * Positions are given on a 1920x1080 canvas with y up, while CanvasRect reports y down from the
 * top. Presses and releases are followed by a frame, after which their effect is checked.
 * Settings, Camera, SpriteAtlas and Fonts are reached through static calls, so what one step sets
 * holds for the steps after it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Settings.h"
#include "platform/core/AssetFile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/PointerInput.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "support/EngineFixture.h"

namespace platform {

// What a button in a scene file is bound to.
class ClickCounter : public Component {
 public:
  int Count = 0;
  void Clicked() { ++Count; }
  // The name given here is what "method" in the scene text refers to; rename both together or the
  // button's binding no longer matches.
  static void Describe(Schema<ClickCounter>& s) { s.Method("Clicked", &ClickCounter::Clicked); }
};
// Makes the type known by name, so that "type": "ClickCounter" in scene text can create one.
FARM_REGISTER_COMPONENT(ClickCounter);

namespace {

using testing::ScratchFolder;

// Allows a hundredth of a pixel, since positions come out of float scaling and exact equality
// could fail on rounding alone.
bool Near(const SDL_FRect& a, const SDL_FRect& b) {
  auto eq = [](float x, float y) { return std::abs(x - y) < 0.01f; };
  return eq(a.x, b.x) && eq(a.y, b.y) && eq(a.w, b.w) && eq(a.h, b.h);
}
std::string Show(const SDL_FRect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
         ", " + std::to_string(r.h) + ")";
}

// A live scene with the pointer installed, on a 1920x1080 window.
class UiTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    // With a threshold of 10 pixels, a small slip such as (960, 540) to (962, 541) still counts as
    // a tap and not as a drag.
    ASSERT_TRUE(Settings::Instance().LoadFromTexts({{"input", R"({"dragThreshold": 10})"}}));
    PointerInput::Install(scene());
  }

  // The first call also sets the scene live, after its object is created. Components that tests
  // add to the returned object therefore join a scene that is already running.
  GameObject* Object(const std::string& name, GameObject* parent = nullptr) {
    GameObject* g = scene_->CreateObject(name, parent);
    if (!scene_->Live()) scene_->Go();
    return g;
  }
  // Anchors are fractions of the parent's rectangle, and Size is added to the span between them.
  // With anchors 0 to 1 across 1920 units, a width of -40 gives 1880; with both anchors equal the
  // span is zero and Size is the full size. An existing UiRect is reused, so an object never gets
  // a second one here.
  UiRect* Rect(GameObject* g, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 pos,
               Vector2 size) {
    auto* r = g->GetComponent<UiRect>();
    if (!r) r = g->AddComponent<UiRect>();
    r->AnchorMin = anchorMin;
    r->AnchorMax = anchorMax;
    r->Pivot = pivot;
    r->AnchoredPosition = pos;
    r->Size = size;
    return r;
  }
  // A centred image of `size` canvas pixels.
  Image* Box(const std::string& name, Vector2 size, GameObject* parent = nullptr) {
    GameObject* g = Object(name, parent);
    Rect(g, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size);
    return g->AddComponent<Image>();
  }
  // Press, then release a frame later, at window pixels (top-left origin).
  void Tap(Vector2 press, Vector2 release) {
    // The frame between the two calls lets the button take its pressed, smaller form before the
    // release is judged, which is what the edge tap in the click test depends on.
    PointerInput::Press(press, PointerSource::Mouse);
    Frame();
    PointerInput::Release(release, PointerSource::Mouse);
    Frame();
  }
  // HitTest counts y from the bottom, while tests give window pixels from the top, so the point is
  // converted first. Returns null where nothing takes the touch.
  GameObject* Hit(Vector2 windowTopLeft) {
    return PointerInput::HitTest(PointerInput::ToBottomLeft(windowTopLeft));
  }
};

TEST_F(UiTest, LayoutOnTheVisibleCanvas) {
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    SDL_FRect wide;    // canvas pixels at 16:9
    SDL_FRect narrow;  // canvas pixels at 4:3
  };
  // In the first row y is 1080 - 20 - 50 = 1010, as the result is measured from the top. At 4:3
  // the full height of 1080 still shows, but only 1440 of the 1920 units across, from 240 to 1680,
  // so x becomes 240 + 10 = 250. Centred rows keep their place because both sides lose the same
  // 240 units.
  const Case cases[] = {
      {"bottom-left corner",
       {0, 0},
       {0, 0},
       {0, 0},
       {10, 20},
       {100, 50},
       {10, 1010, 100, 50},
       {250, 1010, 100, 50}},
      {"top-right corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -20},
       {100, 50},
       {1810, 20, 100, 50},
       {1570, 20, 100, 50}},
      {"centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {860, 490, 200, 100},
       {860, 490, 200, 100}},
      {"pivot off centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 1},
       {0, 0},
       {200, 100},
       {960, 540, 200, 100},
       {960, 540, 200, 100}},
      {"stretch over all",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {0, 0, 1920, 1080},
       {240, 0, 1440, 1080}},
      {"stretch with margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-40, -20},
       {20, 10, 1880, 1060},
       {260, 10, 1400, 1060}},
      {"bottom bar",
       {0, 0},
       {1, 0},
       {0.5f, 0},
       {0, 0},
       {0, 150},
       {0, 930, 1920, 150},
       {240, 930, 1440, 150}},
      {"left column",
       {0, 0},
       {0, 1},
       {0, 0.5f},
       {30, 0},
       {200, 0},
       {30, 0, 200, 1080},
       {270, 0, 200, 1080}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiRect* r = Rect(Object(c.name), c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
    // Set again for each case, because the case before leaves the screen at 720x540.
    Camera::SetScreenSize(1920, 1080);
    EXPECT_TRUE(Near(r->CanvasRect(), c.wide)) << Show(r->CanvasRect());
    Camera::SetScreenSize(1440, 1080);
    EXPECT_TRUE(Near(r->CanvasRect(), c.narrow)) << Show(r->CanvasRect());
    // The same canvas rectangle on a smaller window of the same shape, in window pixels.
    Camera::SetScreenSize(720, 540);
    SDL_FRect w = r->WindowRect();
    // The window shows the canvas at half size and starts at canvas x 240, so x is (x - 240) / 2 =
    // x / 2 - 120. A canvas x of 250 lands on window pixel 5.
    SDL_FRect expected{c.narrow.x / 2 - 120, c.narrow.y / 2, c.narrow.w / 2, c.narrow.h / 2};
    EXPECT_TRUE(Near(w, expected)) << Show(w);
  }
}

TEST_F(UiTest, NestedRectsFollowTheirParentAndItsScale) {
  GameObject* panel = Object("Panel");
  Rect(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {400, 200});
  GameObject* kid = Object("Kid", panel);
  UiRect* k = Rect(kid, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50});
  GameObject* fill = Object("Fill", panel);
  UiRect* f = Rect(fill, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});

  // The panel is centred on (1060, 540) and covers x 860 to 1260 and y 440 to 640. The kid's
  // corner anchor puts it at the bottom left, with its top at 640 - 50 = 590. The fill is 20 units
  // smaller each way, which leaves 10 on each side.
  EXPECT_TRUE(Near(k->CanvasRect(), {860, 590, 50, 50})) << Show(k->CanvasRect());
  EXPECT_TRUE(Near(f->CanvasRect(), {870, 450, 380, 180})) << Show(f->CanvasRect());

  // Half scale about the panel's pivot, its centre (1060, 540).
  panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  // Distances from the centre are halved along with the sizes: x is 1060 - 200 / 2 = 960 and y is
  // 540 + 50 / 2 = 565.
  EXPECT_TRUE(Near(k->CanvasRect(), {960, 565, 25, 25})) << Show(k->CanvasRect());
  EXPECT_TRUE(Near(f->CanvasRect(), {965, 495, 190, 90})) << Show(f->CanvasRect());
  // The kid's own scale was not touched; the 0.5 comes down from the panel.
  EXPECT_FLOAT_EQ(k->DrawScale().x, 0.5f);

  // An object without a UiRect between them is skipped.
  GameObject* group = Object("Group", panel);
  GameObject* deep = Object("Deep", group);
  UiRect* d = Rect(deep, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50});
  EXPECT_EQ(d->ParentRect(), panel->GetComponent<UiRect>());
}

TEST_F(UiTest, HierarchyOrderDrawsAndHitsLaterElementsOnTop) {
  // All three share the same centre and shrink from A to C to B, so a point further out leaves
  // fewer of them in reach. C is a child of A, and B is a root made after both.
  Image* a = Box("A", {400, 400});
  Image* c = Box("C", {300, 300}, a->GetGameObject());
  Image* b = Box("B", {200, 200});
  Vector2 centre{960, 540};

  std::vector<Renderable*> drawn;
  // The list is filtered to the UI pass, so renderables of other passes cannot disturb the
  // comparison.
  for (Renderable* r : DrawList::Instance().Sorted()) {
    if (r->Pass() == RenderPass::UI) drawn.push_back(r);
  }
  // The order is depth first: a child comes straight after its parent and before the parent's next
  // sibling. The last one drawn is on top and is hit first.
  EXPECT_EQ(drawn, (std::vector<Renderable*>{a, c, b}));
  EXPECT_EQ(Hit(centre), b->GetGameObject());

  // B is still drawn but no longer takes touches, so the hit falls through to the next element
  // below.
  b->SetRaycastTarget(false);
  EXPECT_EQ(Hit(centre), c->GetGameObject());
  // At 175 from the centre the point is outside C, which reaches 150, and inside A, which reaches
  // 200. At 250 it is outside all of them.
  EXPECT_EQ(Hit({960 + 175, 540}), a->GetGameObject()) << "only A reaches there";
  EXPECT_EQ(Hit({960 + 250, 540}), nullptr);

  // SortingOrder comes before hierarchy order.
  a->SortingOrder = 1;
  // C keeps order 0 although its parent now has 1, so A covers its own child. The order is not
  // handed down.
  EXPECT_EQ(Hit(centre), a->GetGameObject());
  a->SortingOrder = 0;

  // Moving B first puts it under A (and under A's child).
  b->SetRaycastTarget(true);
  b->GetGameObject()->SetSiblingIndex(0);
  // Tells the UI that the hierarchy changed, so that the hit test below works with the new sibling
  // order.
  UiGraphic::InvalidateOrder();
  EXPECT_EQ(Hit(centre), c->GetGameObject());

  // An inactive element drops out of the hit test, and A, next below it, takes the touch.
  c->GetGameObject()->SetActive(false);
  EXPECT_EQ(Hit(centre), a->GetGameObject());
}

TEST_F(UiTest, ButtonClickCallsItsBoundMethod) {
  // The label stretches over the whole button and takes touches itself. A press therefore lands on
  // the label first, and the click has to reach the Button on its parent.
  const char* text = R"([
    {"name": "Counter", "components": [{"type": "ClickCounter"}]},
    {"name": "Play", "components": [
      {"type": "UiRect", "Size": [300, 200]},
      {"type": "Image", "Color": [1, 0.5, 0, 1]},
      {"type": "Button", "OnClick": [{"target": "Counter#ClickCounter", "method": "Clicked"}]}
    ], "children": [
      {"name": "Label", "components": [
        {"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "Size": [0, 0]},
        {"type": "UiText", "Text": "Play", "RaycastTarget": true}
      ]}
    ]}
  ])";
  std::vector<LoadError> errors;
  ASSERT_TRUE(SceneLoader::LoadText(*scene_, text, "button.json", errors))
      << SceneLoader::FormatErrors(errors);
  // The scene goes live only after the whole text is loaded; this test does not use Object, which
  // would otherwise do it.
  scene_->Go();
  auto* counter = scene_->Find("Counter")->GetComponent<ClickCounter>();

  struct Case {
    const char* name;
    Vector2 press, release;
    int clicks;
  };
  // The button covers x 810 to 1110 and y 440 to 640. Shrunk to 0.92 while pressed, it covers x
  // 822 to 1098 and y 448 to 632. The point (1105, 635) is inside the first and outside the
  // second, so the click must be judged by the full size. The point (1115, 540) misses by 5
  // pixels.
  const Case cases[] = {
      {"tap on the button", {960, 540}, {962, 541}, 1},
      {"tap near its edge (outside the pressed, shrunk button)", {1105, 635}, {1105, 635}, 1},
      {"press on it, drag off", {960, 540}, {1300, 540}, 0},
      {"press off it, release on it", {1300, 540}, {960, 540}, 0},
      {"tap beside it", {1115, 540}, {1115, 540}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one counter, so each starts from zero.
    counter->Count = 0;
    Tap(c.press, c.release);
    EXPECT_EQ(counter->Count, c.clicks);
  }
}

TEST_F(UiTest, PressedFeedbackWhileHeldAndReset) {
  Image* image = Box("Button", {300, 200});
  auto* button = image->GetGameObject()->AddComponent<Button>();
  auto* rect = image->Rect();
  int clicks = 0;
  button->OnClick.AddListener([&clicks] { ++clicks; });

  PointerInput::Press({960, 540}, PointerSource::Mouse);
  Frame();
  EXPECT_TRUE(button->Pressed());
  EXPECT_FLOAT_EQ(rect->FeedbackScale(), 0.92f);
  // 300 x 0.92 = 276 and 200 x 0.92 = 184, shrunk about the centre pivot, so the left edge is 960
  // - 138 and the top 540 - 92.
  EXPECT_TRUE(Near(rect->CanvasRect(), {960 - 138, 540 - 92, 276, 184}));
  // The image is white, so the drawn colour is the pressed tint itself. Alpha stays at 1.
  EXPECT_EQ(image->DrawColor(), (Color{0.8f, 0.8f, 0.8f, 1}));
  PointerInput::Release({960, 540}, PointerSource::Mouse);
  Frame();
  EXPECT_FALSE(button->Pressed());
  EXPECT_FLOAT_EQ(rect->FeedbackScale(), 1);
  EXPECT_EQ(image->DrawColor(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(clicks, 1);

  // Things that end a hold without a release.
  struct Case {
    const char* name;
    void (*end)(Button&);
  };
  const Case cases[] = {
      {"deactivated", [](Button& b) { b.GetGameObject()->SetActive(false); }},
      {"disabled", [](Button& b) { b.SetEnabled(false); }},
      {"made non-interactable", [](Button& b) { b.SetInteractable(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PointerInput::Press({960, 540}, PointerSource::Mouse);
    Frame();
    ASSERT_TRUE(button->Pressed());
    c.end(*button);
    // Checked with no frame in between: the hold must end inside the call itself, and scale and
    // tint must be back at once. Otherwise a button could come back later still small and dark.
    EXPECT_FALSE(button->Pressed());
    EXPECT_FLOAT_EQ(rect->FeedbackScale(), 1);
    EXPECT_EQ(image->Tint(), (Color{1, 1, 1, 1}));
    // Lets go of the pointer while the button is still out of action, so the next case begins with
    // a fresh press.
    PointerInput::Release({960, 540}, PointerSource::Mouse);
    Frame();
    // Undoes all three ways of ending the hold, whichever of them this case used.
    button->GetGameObject()->SetActive(true);
    button->SetEnabled(true);
    button->SetInteractable(true);
  }
}

TEST_F(UiTest, NonInteractableButtonIgnoresThePointer) {
  Image* image = Box("Button", {300, 200});
  auto* button = image->GetGameObject()->AddComponent<Button>();
  // Set before any press, so this covers a button that never enters the hold, unlike the case
  // above where it is switched off in the middle of one.
  button->Interactable = false;
  int clicks = 0;
  button->OnClick.AddListener([&clicks] { ++clicks; });
  PointerInput::Press({960, 540}, PointerSource::Mouse);
  Frame();
  EXPECT_FALSE(button->Pressed());
  EXPECT_FLOAT_EQ(image->Rect()->FeedbackScale(), 1);
  PointerInput::Release({960, 540}, PointerSource::Mouse);
  Frame();
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, ButtonWithoutUiRectScalesItsTransform) {
  GameObject* g = Object("WorldButton");
  // A scale other than 1 shows that the feedback multiplies the object's own scale and that the
  // release brings this one back, not a plain 1.
  g->GetTransform().SetLocalScale({2, 2, 1});
  auto* button = g->AddComponent<Button>();
  PointerEventData data;
  // The handlers are called directly, as the object has no rectangle for a pointer to hit. The
  // scale goes from 2 to 2 x 0.92 = 1.84.
  button->OnPointerDown(data);
  EXPECT_FLOAT_EQ(g->GetTransform().LocalScale().x, 2 * 0.92f);
  button->OnPointerUp(data);
  EXPECT_EQ(g->GetTransform().LocalScale(), (Vector3{2, 2, 1}));
}

TEST_F(UiTest, RaycastBlockerSwallowsTouches) {
  Image* image = Box("Button", {300, 200});
  auto* button = image->GetGameObject()->AddComponent<Button>();
  int clicks = 0;
  button->OnClick.AddListener([&clicks] { ++clicks; });
  GameObject* blocker = Object("Blocker");
  // Stretches over the whole canvas. It is made after the button, so it lies on top.
  Rect(blocker, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  // Fully transparent, yet it still takes touches: the hit test does not look at alpha.
  blocker->AddComponent<Image>()->Color = {0, 0, 0, 0};

  Tap({960, 540}, {960, 540});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->Pressed());
  // A point far from the button, to show that the blocker covers the corners too.
  EXPECT_EQ(Hit({10, 10}), blocker);

  // With the blocker inactive the same tap reaches the button, so the blocker was what held back
  // the first one.
  blocker->SetActive(false);
  Tap({960, 540}, {960, 540});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, PreserveAspectFitsTheSpriteByThePivot) {
  std::string error;
  ASSERT_TRUE(SpriteAtlas::Instance().LoadText(
      R"({"ppu": 540, "sprites": {"ui/wide": {"image": "page.png", "rect": [0, 0, 200, 100]}}})",
      "sprites.json", error))
      << error;
  // The sprite is 200x100, twice as wide as high. Fitted into a 400x400 rectangle it becomes
  // 400x200, with 200 units of height to spare.
  Image* image = Box("Picture", {400, 400});
  image->Sprite = SpriteRef("ui/wide");
  struct Case {
    Vector2 pivot;
    bool preserve;
    SDL_FRect expected;
  };
  // The pivot shares out the spare height. In the centre, half goes above: 340 + 100 = 440. At the
  // bottom it all goes above: 140 + 200 = 340. At the top none does, so y stays 540.
  const Case cases[] = {
      {{0.5f, 0.5f}, false, {760, 340, 400, 400}},
      {{0.5f, 0.5f}, true, {760, 440, 400, 200}},
      // The pivot also moves the rectangle: bottom pivot, rectangle (760, 140, 400, 400).
      {{0.5f, 0}, true, {760, 340, 400, 200}},
      // Top pivot, rectangle (760, 540, 400, 400).
      {{0.5f, 1}, true, {760, 540, 400, 200}},
  };
  for (const auto& c : cases) {
    image->Rect()->Pivot = c.pivot;
    image->PreserveAspect = c.preserve;
    EXPECT_TRUE(Near(image->DrawnRect(), c.expected)) << Show(image->DrawnRect());
  }
  // The atlas outlives the test, so its sprite is taken out again.
  SpriteAtlas::Instance().Clear();
}

// UiText draws with a real (software) renderer and the game's font.
class UiTextTest : public UiTest {
 protected:
  // A skip or failed assertion returns early and leaves window_ and renderer_ null, which is why
  // TearDown checks them.
  void SetUp() override {
    UiTest::SetUp();
    const char* font = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no font";
    std::filesystem::create_directories(dir_ / "fonts");
    std::filesystem::copy_file(font, dir_ / "fonts/Quicksand-Bold.ttf");
    SetAssetRoot(dir_.Path());
    Fonts::Instance().Clear();
    Fonts::Instance().SetFontFile("fonts/Quicksand-Bold.ttf");
    // The last argument 0 keeps a driver that the environment has already chosen.
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // no display needed
    // Video stays up to the end of the program.
    static const bool videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ASSERT_TRUE(videoReady) << SDL_GetError();
    window_ = SDL_CreateWindow("ui", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window_) << SDL_GetError();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_TRUE(renderer_) << SDL_GetError();
  }
  void TearDown() override {
    // The scene goes first, since its texts hold textures of the renderer. An SDL texture must not
    // be used once its renderer is destroyed.
    scene_.reset();
    Fonts::Instance().Clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    UiTest::TearDown();
  }
  void Draw(UiText& text) {
    RenderContext ctx;
    ctx.renderer = renderer_;
    // The output size comes from Camera and not from the real window, so SetScreenSize alone
    // changes the scale at which text is drawn.
    ctx.outputWidth = Camera::ScreenWidth();
    ctx.outputHeight = Camera::ScreenHeight();
    text.Draw(ctx);
  }
  UiText* Label(const std::string& name, Vector2 size) {
    GameObject* g = Object(name);
    Rect(g, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size);
    return g->AddComponent<UiText>();
  }

  ScratchFolder dir_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(UiTextTest, TextureFollowsTextAndScaleOnly) {
  UiText* text = Label("Coins", {400, 100});
  text->Text = "12";
  text->FontSize = 48;
  Draw(*text);
  const TextTexture& glyphs = text->Glyphs();
  ASSERT_TRUE(glyphs.Texture());
  EXPECT_EQ(glyphs.RenderCount(), 1u);
  EXPECT_EQ(glyphs.PixelSize(), 48);
  int narrow = glyphs.Width();

  Draw(*text);
  text->Color = {1, 0, 0, 0.5f};
  Draw(*text);
  // Three draws and one rendering: colour and alpha are not part of the glyph texture.
  EXPECT_EQ(glyphs.RenderCount(), 1u) << "same text, new colour: no new texture";

  text->SetText("12345");
  Draw(*text);
  EXPECT_EQ(glyphs.RenderCount(), 2u);
  EXPECT_GT(glyphs.Width(), narrow);

  Camera::SetScreenSize(960, 540);  // half the window, half the glyph pixels
  Draw(*text);
  EXPECT_EQ(glyphs.RenderCount(), 3u);
  // Font size 48 on a window half as large gives 48 x 0.5 = 24 pixels. The text is drawn anew at
  // that size instead of being scaled down.
  EXPECT_EQ(glyphs.PixelSize(), 24);

  text->SetText("");
  Draw(*text);
  // Empty text is allowed and takes no width.
  EXPECT_EQ(text->DrawnRect().w, 0);
}

TEST_F(UiTextTest, AlignmentPlacesTheBlockInItsRect) {
  UiText* text = Label("Price", {400, 200});
  text->Text = "99";
  SDL_FRect box = text->Rect()->WindowRect();
  struct Case {
    TextAnchor alignment;
    // 0, 1 and 2 stand for none, half and all of the free space before the block. For a block 60
    // wide in the 400 wide box, column 2 gives (400 - 60) x 0.5 x 2 = 340.
    int column, row;
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0},  {TextAnchor::MiddleCenter, 1, 1},
      {TextAnchor::LowerRight, 2, 2}, {TextAnchor::UpperRight, 2, 0},
      {TextAnchor::MiddleLeft, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    text->Alignment = c.alignment;
    Draw(*text);
    SDL_FRect r = text->DrawnRect();
    // An empty block would satisfy the position checks without showing anything, so the width
    // comes first.
    ASSERT_GT(r.w, 0);
    EXPECT_NEAR(r.x, box.x + (box.w - r.w) * 0.5f * c.column, 0.01f);
    EXPECT_NEAR(r.y, box.y + (box.h - r.h) * 0.5f * c.row, 0.01f);
  }
  EXPECT_NEAR(text->DrawnRect().x, box.x, 0.01f);  // the last case: left edge
  // Labels let touches through unless asked.
  EXPECT_EQ(Hit({960, 540}), nullptr);
}

}  // namespace
}  // namespace platform
