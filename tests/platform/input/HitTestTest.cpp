/*
 * Checks which object a tap reaches when several things lie under one screen point. The tests put
 * objects at the screen centre, tap there and compare the shared log of handler events with the
 * expected list. Together the tables fix the order of search: UI elements before colliders, then
 * the topmost drawn object, and from the object that was hit up through its parents to the nearest
 * enabled click handler. An empty log means that the tap was taken by something with no enabled
 * handler.
 */
#include <functional>

#include "PointerFixture.h"
#include "platform/render/Renderable.h"

namespace platform::testing {
namespace {

using Log = std::vector<std::string>;

// Makes the fixture's protected scene() and Handler() reachable, since the UI case lambdas and
// UiButton work on the test from outside the class.
class HitTestTest : public PointerFixture {
 public:
  Scene& GetScene() { return scene(); }
  template <typename T>
  T* AddHandler(GameObject& g) {
    return Handler<T>(g);
  }

 protected:
  // Press and release are handled in separate frames; the position counts from the top left of the
  // window.
  void Tap(Vector2 windowTopLeft) {
    PointerInput::Press(windowTopLeft, PointerSource::Touch);
    Frame();
    PointerInput::Release(windowTopLeft, PointerSource::Touch);
    Frame();
  }
};

// Grand > Parent > Child, the collider on Child. Each level may carry a click handler, enabled or
// not; the click goes to the nearest level with an enabled one.
struct AncestorCase {
  const char* name;
  // Per level (Grand, Parent, Child): 0 none, 1 enabled handler, 2 disabled handler.
  int handlers[3];
  Log expected;
};

class AncestorTest : public HitTestTest, public ::testing::WithParamInterface<AncestorCase> {};

TEST_P(AncestorTest, NearestEnabledHandlerGetsTheClick) {
  // Size 0 leaves Grand and Parent without a collider, so the hit lands on Child, whose 0.4 units
  // are 216 pixels around the tapped point.
  GameObject* grand = Thing("Grand", 0, 0, 0, 0);
  GameObject* parent = Thing("Parent", 0, 0, 0, 0, grand);
  GameObject* child = Thing("Child", 0, 0, 0, 0.4f, parent);
  GameObject* levels[3] = {grand, parent, child};
  for (int i = 0; i < 3; ++i) {
    if (GetParam().handlers[i] == 0) continue;
    Handler<ClickOnly>(*levels[i])->SetEnabled(GetParam().handlers[i] == 1);
  }
  Tap(Px(0, 0));
  EXPECT_EQ(log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AncestorTest,
    ::testing::Values(AncestorCase{"HitObjectItself", {1, 1, 1}, {"Child:click"}},
                      AncestorCase{"Parent", {1, 1, 0}, {"Parent:click"}},
                      AncestorCase{"GrandParent", {1, 0, 0}, {"Grand:click"}},
                      AncestorCase{"SkipsDisabledOnTheHit", {0, 1, 2}, {"Parent:click"}},
                      AncestorCase{"SkipsDisabledParent", {1, 2, 0}, {"Grand:click"}},
                      AncestorCase{"NoneEnabled", {2, 2, 2}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three handlers sit on one object. The disabled one adds nothing, and the two clicks come from
// ClickOnly and AllEvents; down and up are from AllEvents alone.
TEST_F(HitTestTest, EveryEnabledHandlerOnTheObjectHearsIt) {
  GameObject* g = Thing<ClickOnly>("Item", 0, 0);
  Handler<AllEvents>(*g);
  Handler<ClickOnly>(*g)->SetEnabled(false);
  Tap(Px(0, 0));
  EXPECT_EQ(log, (Log{"Item:down", "Item:up", "Item:click", "Item:click"}));
}

TEST_F(HitTestTest, InactiveObjectsAreNotHit) {
  Thing<ClickOnly>("Below", 0, 0, 1);
  GameObject* above = Thing<ClickOnly>("Above", 0, 0, -1);
  above->SetActive(false);
  Tap(Px(0, 0));
  EXPECT_EQ(log, (Log{"Below:click"}));
}

// UI over a clickable collider "Item" at the screen centre.
struct UiCase {
  const char* name;
  // Runs after the full-screen blocker exists and before the tap, so it can change the blocker or
  // add buttons.
  std::function<void(HitTestTest&, GameObject& ui)> setup;
  Log expected;
};

class UiHitTest : public HitTestTest, public ::testing::WithParamInterface<UiCase> {};

TEST_P(UiHitTest, UiComesFirst) {
  Thing<ClickOnly>("Item", 0, 0, -50);  // nearest to the camera: UI still wins
  // The blocker has no click handler: a tap it takes leaves the log empty instead of falling
  // through to Item.
  GameObject* ui = scene().CreateObject("Blocker");
  auto* rect = ui->AddComponent<TestUi>();
  rect->W = 1920;
  rect->H = 1080;
  GetParam().setup(*this, *ui);
  Tap(Px(0, 0));
  EXPECT_EQ(log, GetParam().expected);
}

GameObject& UiButton(HitTestTest& t, const char* name, int order, Vector2 size = {200, 200}) {
  GameObject* b = t.GetScene().CreateObject(name);
  auto* r = b->AddComponent<TestUi>();
  // Centres the element on (960, 540): a 200x200 button spans 860 to 1060 across and 440 to 640
  // down.
  r->X = 960 - size.x / 2;
  r->Y = 540 - size.y / 2;
  r->W = size.x;
  r->H = size.y;
  r->Key.SortingOrder = order;
  t.AddHandler<ClickOnly>(*b);
  return *b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiHitTest,
    ::testing::Values(
        UiCase{"BlockerSwallows", [](HitTestTest&, GameObject&) {}, {}},
        UiCase{
            "NonBlockingPassesThrough",
            [](HitTestTest&, GameObject& ui) { ui.GetComponent<TestUi>()->BlocksRaycasts = false; },
            {"Item:click"}},
        UiCase{"DisabledPassesThrough",
               [](HitTestTest&, GameObject& ui) { ui.GetComponent<TestUi>()->SetEnabled(false); },
               {"Item:click"}},
        UiCase{"InactivePassesThrough",
               [](HitTestTest&, GameObject& ui) { ui.SetActive(false); },
               {"Item:click"}},
        UiCase{"OutsideTheElementPassesThrough",
               [](HitTestTest&, GameObject& ui) { ui.GetComponent<TestUi>()->W = 100; },
               {"Item:click"}},
        UiCase{"ButtonAboveBlocker",
               [](HitTestTest& t, GameObject&) { UiButton(t, "Button", 5); },
               {"Button:click"}},
        UiCase{"BlockerAboveButton",
               [](HitTestTest& t, GameObject& ui) {
                 UiButton(t, "Button", 5);
                 // One above the button's 5, so the blocker covers it and no click comes.
                 ui.GetComponent<TestUi>()->Key.SortingOrder = 6;
               },
               {}},
        // Equal keys: the later element is drawn later, so it is on top.
        UiCase{"LaterOfEqualKeys",
               [](HitTestTest& t, GameObject& ui) {
                 ui.SetActive(false);
                 UiButton(t, "First", 0);
                 UiButton(t, "Second", 0);
               },
               {"Second:click"}},
        UiCase{"UiOverCollider",
               [](HitTestTest& t, GameObject& ui) {
                 ui.SetActive(false);
                 // Even a sorting order of -100 beats a collider, because UI is searched first;
                 // the 20x20 button still covers the tapped point.
                 UiButton(t, "Button", -100, {20, 20});
               },
               {"Button:click"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A renderable that draws nothing, for draw order.
class Sprite : public Renderable {
 public:
  void Draw(RenderContext&) override {}
};

// Marks "no sprite" in the table, so it must stay outside the sorting orders the cases use.
constexpr int kNoSprite = -1000000;

// Two clickable colliders A and B over the same point; the topmost drawn one gets the click.
struct OrderCase {
  const char* name;
  float zA, zB;
  // Sorting order of a sprite on A / B, or kNoSprite.
  int orderA, orderB;
  const char* expected;
};

class DrawOrderTest : public HitTestTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DrawOrderTest, TopmostDrawnIsHit) {
  const OrderCase& c = GetParam();
  GameObject* a = Thing<ClickOnly>("A", 0, 0, c.zA);
  GameObject* b = Thing<ClickOnly>("B", 0, 0, c.zB);
  if (c.orderA != kNoSprite) a->AddComponent<Sprite>()->SortingOrder = c.orderA;
  if (c.orderB != kNoSprite) b->AddComponent<Sprite>()->SortingOrder = c.orderB;
  // HitTest takes bottom-left pixels while Press takes top-left ones, hence the conversion here
  // and not in Tap. The direct query and the real tap have to agree.
  EXPECT_EQ(PointerInput::HitTest(PointerInput::ToBottomLeft(Px(0, 0))), scene().Find(c.expected));
  Tap(Px(0, 0));
  EXPECT_EQ(log, (Log{std::string(c.expected) + ":click"}));
}

// Sorting order is compared before z: in SortingOrderBeatsZ, A has order 2 at z 0 and beats B with
// order 1 at z -5. Equal orders fall back to the smaller z, so in EqualOrderSmallerZ, B at 1 beats
// A at 3. With both equal, B wins because it was created later.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawOrderTest,
    ::testing::Values(OrderCase{"SmallerZInFront", 0, -1, kNoSprite, kNoSprite, "B"},
                      OrderCase{"SmallerZInFrontEitherWay", -1, 0, kNoSprite, kNoSprite, "A"},
                      OrderCase{"SortingOrderBeatsZ", 0, -5, 2, 1, "A"},
                      OrderCase{"EqualOrderSmallerZ", 3, 1, 4, 4, "B"},
                      OrderCase{"SpriteOrderAgainstBareZ", 0, -5, 1, kNoSprite, "A"},
                      OrderCase{"EqualKeysLaterIsOnTop", 0, 0, kNoSprite, kNoSprite, "B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HitTestTest, DisabledColliderLetsThePointerReachTheOneBelow) {
  GameObject* above = Thing<ClickOnly>("Above", 0, 0, -1);
  Thing<ClickOnly>("Below", 0, 0, 1);
  // The collider alone is turned off; the object and its handler stay active, so the tap passes
  // because there is nothing to hit.
  above->GetComponent<Collider2D>()->SetEnabled(false);
  Tap(Px(0, 0));
  above->GetComponent<Collider2D>()->IsTrigger = true;  // triggers are hit like the rest
  above->GetComponent<Collider2D>()->SetEnabled(true);
  Tap(Px(0, 0));
  EXPECT_EQ(log, (Log{"Below:click", "Above:click"}));
}

}  // namespace
}  // namespace platform::testing
