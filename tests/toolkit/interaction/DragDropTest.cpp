/*
 * Checks how a draggable item and a drop zone work together, from lifting the item to its being
 * accepted, refused or returned. Most tests call the handlers directly in the order the pointer
 * uses: drag begin, drag, drop on the zone, drag end. The last test sends real pointer input to
 * confirm that order. The zone decides in its drop handler and the item finishes in its drag end,
 * so swapping the two would change the result. GeneralSettings::IsBlockInput is shared by all
 * items: a glide back sets it and clears it on arrival, and several tests set it by hand.
 */
#include <gtest/gtest.h>

#include "ToolkitFixture.h"
#include "platform/core/TypeRegistry.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"

namespace farm {
namespace {

using testing::Counter;
using testing::LogRecorder;
using testing::ToolkitTest;

class DragDropTest : public ToolkitTest {
 protected:
  // An item with counters on its four drag events. It lives on the heap, so the counters keep
  // their address when the owning pointer moves, as it does into a vector in the full-zone test.
  struct Item {
    DragBehaviour* drag;
    BoxCollider2D* box;
    Counter begun, ended, accepted, refused;
  };

  std::unique_ptr<Item> MakeItem(const std::string& name, Vector3 position,
                                 DropzoneType type = DropzoneType::Any) {
    auto item = std::make_unique<Item>();
    GameObject* g = Make(name, nullptr, position);
    item->box = AddBox(g);
    item->drag = g->AddComponent<DragBehaviour>();
    item->drag->Type = type;
    item->begun.Hook(item->drag->OnBeginDragEvent);
    item->ended.Hook(item->drag->OnEndDragEvent);
    item->accepted.Hook(item->drag->OnSccessfullDropEvent);
    item->refused.Hook(item->drag->OnDropFailedEvent);
    Frame();  // first frame: the item takes its camera, collider and start position
    return item;
  }
  // Drop positions are off here, so an accepted item stays where it was released unless a test
  // turns them on. Unlike MakeItem, this steps no frame.
  Dropzone* MakeZone(const std::string& name, Vector3 position,
                     DropzoneType type = DropzoneType::Any) {
    GameObject* g = Make(name, nullptr, position);
    AddBox(g, {1, 1});
    auto* zone = g->AddComponent<Dropzone>();
    zone->Type = type;
    zone->UseDropPosition = false;
    return zone;
  }

  void Begin(Item& item, Vector3 world) {
    PointerEventData d = PointerAt(ScreenOf(world), &item.drag->Owner());
    item.drag->OnBeginDrag(d);
  }
  // Takes screen pixels, not a world position as Begin does, because the bottom strip is measured
  // in pixels.
  void DragTo(Item& item, Vector2 screen) {
    PointerEventData d = PointerAt(screen, &item.drag->Owner());
    item.drag->OnDrag(d);
  }
  // Release over `zone` (or over nothing): the drop first, then the drag end.
  void Release(Item& item, Dropzone* zone) {
    // The pointer is put over the item's present place, so releasing adds no movement. The drop
    // and the drag end share the same event data.
    PointerEventData d =
        PointerAt(ScreenOf(item.drag->GetTransform().Position()), &item.drag->Owner());
    if (zone) zone->OnDrop(d);
    item.drag->OnEndDrag(d);
  }
  // A whole drag from where the item is to `world`, released over `zone`.
  void DragAndDrop(Item& item, Vector3 world, Dropzone* zone) {
    // The drag starts from the item's present place, so an item that was refused earlier can be
    // dragged again from wherever it was left.
    Begin(item, item.drag->GetTransform().Position());
    DragTo(item, ScreenOf(world));
    Release(item, zone);
  }
};

struct MatchCase {
  DropzoneType item;
  DropzoneType zone;
  bool accepted;
};

TEST_F(DragDropTest, ZonesTakeOnlyItemsOfTheirTypeAndAnyZonesAllButIgnore) {
  using T = DropzoneType;
  // Any is a wildcard for zones but not for items: an Any item is refused by a Hole zone, while a
  // Hole item is taken by an Any zone. Ignore is refused even by a zone of the same type.
  const MatchCase cases[] = {
      {T::Any, T::Any, true},          {T::Hole, T::Any, true},
      {T::Basket, T::Any, true},       {T::Destroy, T::Any, true},
      {T::Ignore, T::Any, false},      {T::Any, T::Hole, false},
      {T::Hole, T::Hole, true},        {T::Seed, T::Hole, false},
      {T::Seed, T::Seed, true},        {T::EmptyCan, T::EmptyCan, true},
      {T::Smoker, T::EmptyCan, false}, {T::Ignore, T::Ignore, false},
      {T::Basket, T::Seed, false},     {T::Hole, T::Basket, false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE("item " + EnumName(c.item) + " on zone " + EnumName(c.zone));
    auto item = MakeItem("Item", {-1, 0, -2}, c.item);
    Dropzone* zone = MakeZone("Zone", {1, 0, 0}, c.zone);
    zone->UseDropPosition = true;
    zone->DropPosition = {1, 0.5f, -1};
    Counter dropped;
    dropped.Hook(zone->OnDropEvent);

    DragAndDrop(*item, {1, 0, 0}, zone);

    // Compares two truths, so a refused item must also not have been recorded by the zone.
    EXPECT_EQ(zone->DragItem.Get() == item->drag, c.accepted);
    EXPECT_EQ(zone->CurrentDropCount(), c.accepted ? 1 : 0);
    EXPECT_EQ(dropped.calls, c.accepted ? 1 : 0);
    EXPECT_EQ(item->accepted.calls, c.accepted ? 1 : 0);
    EXPECT_EQ(item->refused.calls, c.accepted ? 0 : 1);
    // The drag ends exactly once whether the drop was taken or not, with the collider back on.
    EXPECT_EQ(item->ended.calls, 1);
    EXPECT_FALSE(item->drag->IsDragStarted);
    EXPECT_TRUE(item->box->Enabled());
    if (c.accepted) {
      EXPECT_EQ(item->drag->GetTransform().Position(), (Vector3{1, 0.5f, -1}));
    }
    // Both objects go before the next pair is made in the same places, and the frame lets the
    // removal take effect.
    Destroy(&item->drag->Owner());
    Destroy(&zone->Owner());
    Frame();
  }
}

// Listeners on the zone run before those on the item, and the drag end comes last. Game code can
// therefore prepare in the zone's event what the item's events rely on.
TEST_F(DragDropTest, TheZoneDecidesBeforeTheItemsOwnSuccessStep) {
  auto item = MakeItem("Carrot", {0, 0, 0});
  Dropzone* zone = MakeZone("Basket", {1, 0, 0});
  std::vector<std::string> order;
  zone->OnDropEvent.AddListener([&] {
    order.push_back("zone");
    // The item is already recorded when the zone's event fires, so a listener may read DragItem.
    EXPECT_EQ(zone->DragItem.Get(), item->drag);
  });
  item->drag->OnSccessfullDropEvent.AddListener([&] { order.push_back("item"); });
  item->drag->OnEndDragEvent.AddListener([&] { order.push_back("end"); });
  DragAndDrop(*item, {1, 0, 0}, zone);
  EXPECT_EQ(order, (std::vector<std::string>{"zone", "item", "end"}));
}

TEST_F(DragDropTest, AZoneIsFullAtMaxDropCountUntilReset) {
  Dropzone* zone = MakeZone("Hole", {2, 0, 0});
  // Two of the three seeds fit. The third is refused and changes neither the count nor the
  // recorded item.
  zone->MaxDropCount = 2;
  zone->DestroyDragItemOnReset = true;
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 3; ++i) {
    items.push_back(MakeItem("Seed" + std::to_string(i), {0, 0, 0}));
    DragAndDrop(*items.back(), {2, 0, 0}, zone);
  }
  EXPECT_EQ(items[0]->accepted.calls, 1);
  EXPECT_EQ(items[1]->accepted.calls, 1);
  EXPECT_EQ(items[2]->accepted.calls, 0);
  EXPECT_EQ(items[2]->refused.calls, 1);
  EXPECT_EQ(zone->CurrentDropCount(), 2);
  // The zone remembers just the latest accepted item, so the second seed has replaced the first
  // here.
  EXPECT_EQ(zone->DragItem.Get(), items[1]->drag);

  // Reset destroys the recorded item, so items[1]->drag must not be used after the next frame. The
  // handle is taken first to be able to ask.
  Handle<GameObject> last(&items[1]->drag->Owner());
  zone->Reset();
  Frame();
  EXPECT_FALSE(last);
  EXPECT_FALSE(zone->DragItem);
  EXPECT_EQ(zone->CurrentDropCount(), 0);
  // The count is back at zero, so the seed that was refused before is now taken.
  DragAndDrop(*items[2], {2, 0, 0}, zone);
  EXPECT_EQ(items[2]->accepted.calls, 1);

  // With nothing recorded these do nothing.
  zone->DragItem.Reset();
  // DestroyDragItemOnReset is still set, so the Reset below also meets the empty handle. The third
  // seed was forgotten by the zone but not touched, and must stay active.
  zone->SetActiveDragItem(false);
  zone->DestroyDragItem();
  zone->Reset();
  Frame();
  EXPECT_TRUE(items[2]->drag->Owner().ActiveSelf());
}

TEST_F(DragDropTest, ADropPositionPlacesTheItemInTheWorldOrInARowFromTheZone) {
  // World position.
  Dropzone* spot = MakeZone("Spot", {3, 0, 0});
  spot->UseDropPosition = true;
  // Far from both the zone and the release point, so the item can only have got there through the
  // drop position.
  spot->DropPosition = {-2, 1, -3};
  auto a = MakeItem("A", {0, 0, 0});
  DragAndDrop(*a, {3, 0, 0}, spot);
  EXPECT_EQ(a->drag->GetTransform().Position(), (Vector3{-2, 1, -3}));

  // Offset: every drop moves the zone on by one more offset and puts the item there.
  Dropzone* row = MakeZone("Row", {0, -1, 0});
  row->UseDropPosition = true;
  row->UseLocalPosition = true;
  row->DropPosition = {1, 0, 0};
  auto b = MakeItem("B", {-3, 0, 0});
  auto c = MakeItem("C", {-3, 0.5f, 0});
  // The zone starts at (0, -1, 0) and moves by (1, 0, 0) on each drop. The first item lands at (1,
  // -1, 0) and the second at (2, -1, 0), where the zone stays too.
  DragAndDrop(*b, {0, -1, 0}, row);
  DragAndDrop(*c, {0, -1, 0}, row);
  EXPECT_EQ(b->drag->GetTransform().Position(), (Vector3{1, -1, 0}));
  EXPECT_EQ(c->drag->GetTransform().Position(), (Vector3{2, -1, 0}));
  EXPECT_EQ(row->GetTransform().Position(), (Vector3{2, -1, 0}));

  // No drop position: the item stays where it was released, here as a child of the zone.
  Dropzone* bag = MakeZone("Bag", {-2, -0.5f, 0});
  bag->IsSetParent = true;
  auto d = MakeItem("D", {0, 1, 0});
  // Released a little off the zone's centre, so the checks show that becoming a child does not
  // pull the item to the zone.
  DragAndDrop(*d, {-2.2f, -0.6f, 0}, bag);
  EXPECT_EQ(d->drag->GetTransform().Parent(), &bag->GetTransform());
  EXPECT_NEAR(d->drag->GetTransform().Position().x, -2.2f, 1e-4f);
  EXPECT_NEAR(d->drag->GetTransform().Position().y, -0.6f, 1e-4f);
}

// With IsReturnOnFail set and no zone under the item, the drag end starts a glide to the place the
// item was lifted from. The collider comes back at the release, not at the arrival.
TEST_F(DragDropTest, LiftingOverNothingGlidesBackWithInputBlockedUntilArrival) {
  auto item = MakeItem("Shovel", {-1, 0, -2});
  item->drag->IsReturnOnFail = true;
  Begin(*item, {-1, 0, -2});
  EXPECT_FALSE(item->box->Enabled());
  DragTo(*item, ScreenOf({1, 0, 0}));
  // The item follows the pointer in x and y and keeps its own z of -2.
  EXPECT_EQ(item->drag->GetTransform().Position(), (Vector3{1, 0, -2}));
  Release(*item, nullptr);

  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  EXPECT_TRUE(item->box->Enabled());
  EXPECT_EQ(item->ended.calls, 1);
  // 2 units at 10 units a second: about 12 frames, the block held throughout.
  int frames = RunUntil([&] { return !GeneralSettings::IsBlockInput; });
  EXPECT_GE(frames, 11);
  EXPECT_LE(frames, 15);
  EXPECT_EQ(item->drag->GetTransform().Position(), (Vector3{-1, 0, -2}));
  EXPECT_EQ(item->drag->RoutineCount(), 0u);
}

TEST_F(DragDropTest, ARefusedDropJumpsBackAtOnceAndTheGlideEndsStraightAway) {
  auto item = MakeItem("Seed", {-1, 0, 0}, DropzoneType::Seed);
  item->drag->IsReturnOnFail = true;
  Dropzone* hole = MakeZone("Hole", {1, 0, 0}, DropzoneType::Hole);
  Begin(*item, {-1, 0, 0});
  DragTo(*item, ScreenOf({1, 0, 0}));
  // The drop and the drag end are called separately instead of through Release, to look at the
  // state between them.
  PointerEventData d = PointerAt(ScreenOf({1, 0, 0}), &item->drag->Owner());
  hole->OnDrop(d);
  EXPECT_EQ(item->refused.calls, 1);
  EXPECT_EQ(item->drag->GetTransform().Position(), (Vector3{-1, 0, 0}));
  // The refusal has already moved the item home, but the drag itself stays open until OnEndDrag.
  EXPECT_TRUE(item->drag->IsDragStarted);
  // The glide starts where it ends, so it lands on its first step and releases the block.
  item->drag->OnEndDrag(d);
  // No frame has run since OnEndDrag, so the block was set and cleared within that one call.
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  EXPECT_EQ(item->drag->RoutineCount(), 0u);
  EXPECT_EQ(item->drag->GetTransform().Position(), (Vector3{-1, 0, 0}));
  EXPECT_EQ(hole->CurrentDropCount(), 0);
}

// IsReturnOnFail is not set, so a refusal is only reported: no jump, no glide and no input block.
TEST_F(DragDropTest, ARefusedDropWithoutReturnLeavesTheItemWhereItWasReleased) {
  auto item = MakeItem("Egg", {-1, 0, 0}, DropzoneType::Ignore);
  Dropzone* zone = MakeZone("Any", {1, 0, 0});
  DragAndDrop(*item, {1, 0, 0}, zone);
  EXPECT_EQ(item->refused.calls, 1);
  EXPECT_NEAR(item->drag->GetTransform().Position().x, 1, 1e-4f);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  EXPECT_EQ(item->drag->RoutineCount(), 0u);
}

TEST_F(DragDropTest, UnderTheInputBlockAReleaseLeavesTheDragUnfinished) {
  auto item = MakeItem("Carrot", {-1, 0, 0});
  item->drag->IsReturnOnFail = true;
  Dropzone* zone = MakeZone("Basket", {1, 0, 0});
  LogRecorder log;
  Begin(*item, {-1, 0, 0});
  // Set after the drag has begun, because a drag cannot begin while input is blocked.
  GeneralSettings::IsBlockInput = true;
  // A started drag still follows the finger.
  DragTo(*item, ScreenOf({1, 0, 0}));
  EXPECT_NEAR(item->drag->GetTransform().Position().x, 1, 1e-4f);
  Release(*item, zone);

  // The zone and the item both ignore the release: no log line, no count, no event. The drag stays
  // open with its collider off.
  EXPECT_FALSE(log.HasLine("Carrotwas dropped on Basket"));
  EXPECT_EQ(zone->CurrentDropCount(), 0);
  EXPECT_EQ(item->refused.calls, 0);
  EXPECT_EQ(item->ended.calls, 0);
  EXPECT_TRUE(item->drag->IsDragStarted);
  EXPECT_FALSE(item->box->Enabled());
  EXPECT_NEAR(item->drag->GetTransform().Position().x, 1, 1e-4f);

  // A drag cannot begin while blocked; once free, the next drag begins afresh.
  GeneralSettings::IsBlockInput = false;
  Begin(*item, {1, 0, 0});
  // The second begin counts although the first drag never ended, so a begin does not depend on a
  // finished drag before it.
  EXPECT_EQ(item->begun.calls, 2);
  Release(*item, nullptr);
  EXPECT_TRUE(item->box->Enabled());
  EXPECT_FALSE(item->drag->IsDragStarted);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);  // the glide back to (1, 0, 0) is already there
}

// The blocked release leaves the collider off, and no later drag end would come to turn it on.
// Putting the object away and bringing it back must therefore restore it, or the item could not be
// picked up again.
TEST_F(DragDropTest, AnUnfinishedDragPutAwayGetsItsColliderBackWithTheObject) {
  auto item = MakeItem("Hose", {-1, 0, 0});
  Begin(*item, {-1, 0, 0});
  GeneralSettings::IsBlockInput = true;
  Release(*item, nullptr);
  ASSERT_FALSE(item->box->Enabled());
  item->drag->Owner().SetActive(false);
  GeneralSettings::IsBlockInput = false;
  item->drag->Owner().SetActive(true);
  EXPECT_TRUE(item->box->Enabled());
  EXPECT_FALSE(item->drag->IsDragStarted);
}

TEST_F(DragDropTest, ADragCannotBeginUnderTheInputBlock) {
  auto item = MakeItem("Hay", {0, 0, 0});
  GeneralSettings::IsBlockInput = true;
  Begin(*item, {0, 0, 0});
  // The block is lifted before the drag call, so it is the missing begin, not the block, that
  // keeps the item still.
  GeneralSettings::IsBlockInput = false;
  DragTo(*item, ScreenOf({1, 1, 0}));
  EXPECT_EQ(item->begun.calls, 0);
  EXPECT_FALSE(item->drag->IsDragStarted);
  EXPECT_TRUE(item->box->Enabled());
  EXPECT_EQ(item->drag->GetTransform().Position(), (Vector3{0, 0, 0}));
}

TEST_F(DragDropTest, TheItemSlidesAlongTheBottomStripInsteadOfFollowingIntoIt) {
  auto item = MakeItem("Worm", {0, 0, 0});
  Begin(*item, {0, 0, 0});
  struct Step {
    Vector2 screen;
    Vector3 expected;
  };
  // Each step starts from where the one before left the item. The screen point (960, 540) is the
  // world origin and y counts up from the bottom, so one PixelsPerUnit to the right is x = 1. In
  // the strip, y keeps its last value, here 0.
  const float ppu = PixelsPerUnit;
  const Step steps[] = {
      {{960 + ppu, 540}, {1, 0, 0}},          // follows
      {{960, 20}, {0, 0, 0}},                 // in the strip: x only
      {{960 - ppu, 25}, {-1, 0, 0}},          // 25 is still in the strip
      {{960, 26}, {0, (26 - 540) / ppu, 0}},  // just above it: follows again
  };
  for (const Step& s : steps) {
    DragTo(*item, s.screen);
    Vector3 p = item->drag->GetTransform().Position();
    EXPECT_NEAR(p.x, s.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, s.expected.y, 1e-4f);
  }
}

TEST_F(DragDropTest, OffsetsClampsAndAxisLocksShapeTheDraggedPosition) {
  // The setup functions capture nothing, so they fit a plain function pointer. Each one changes a
  // freshly made item, and the other settings keep their defaults.
  struct Case {
    const char* name;
    void (*setup)(DragBehaviour&);
    Vector3 pointer;
    Vector3 expected;
  };
  // The item starts at (0.5, 0.25, -2). The offset adds to the pointer in x and y, 1 + 0.1 and 1 -
  // 0.4, and to the item's own z, -2 - 1 = -3. Clamping limits x and y only. In the inverted
  // rectangle, 0 ends at the lower bound 1 although the upper bound is -1. A locked axis keeps the
  // item's starting value.
  const Case cases[] = {
      {"offset in x, y and z",
       [](DragBehaviour& d) {
         d.DragOffset = {0.1f, -0.4f, -1};
       },
       {1, 1, 0},
       {1.1f, 0.6f, -3}},
      {"clamped into the rectangle",
       [](DragBehaviour& d) {
         d.BlockByPosition = true;
         d.TopRightPosition = {1, 0.5f, 0};
         d.BottomLeftPosition = {-1, -0.5f, 0};
       },
       {2, -0.9f, 0},
       {1, -0.5f, -2}},
      {"an inverted rectangle: the lower bounds win",
       [](DragBehaviour& d) {
         d.BlockByPosition = true;
         d.TopRightPosition = {-1, -1, 0};
         d.BottomLeftPosition = {1, 1, 0};
       },
       {0, 0, 0},
       {1, 1, -2}},
      {"x locked", [](DragBehaviour& d) { d.BlockX = true; }, {1, 1, 0}, {0.5f, 1, -2}},
      {"y locked", [](DragBehaviour& d) { d.BlockY = true; }, {1, 1, 0}, {1, 0.25f, -2}},
      {"not following at all",
       [](DragBehaviour& d) { d.BlockDrag = true; },
       {1, 1, 0},
       {0.5f, 0.25f, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = MakeItem("Item", {0.5f, 0.25f, -2});
    c.setup(*item->drag);
    Begin(*item, {0.5f, 0.25f, -2});
    DragTo(*item, ScreenOf(c.pointer));
    Vector3 p = item->drag->GetTransform().Position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
    // The drag begins in every case, even when BlockDrag keeps the item from following.
    EXPECT_EQ(item->begun.calls, 1);
    Destroy(&item->drag->Owner());
    Frame();
  }
}

// ClearParent takes the item out of its parent, and IsSetParent then puts it under Parent. The
// item must not jump on screen in any of these cases.
TEST_F(DragDropTest, ADragBeginDetachesOrReparentsKeepingTheWorldPlace) {
  GameObject* hand = Make("Hand", nullptr, {2, 1, 0});
  GameObject* holder = Make("Holder", nullptr, {-3, 0, 0});
  struct Case {
    const char* name;
    bool clearParent;
    bool setParent;
    GameObject* expectedParent;
  };
  const Case cases[] = {
      {"detached", true, false, nullptr},
      {"kept", false, false, hand},
      {"moved to Parent", true, true, holder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = MakeItem("Jar", {2.5f, 1, 0});
    // The item keeps its world place at (2.5, 1, 0) and becomes a child of the hand at (2, 1, 0).
    // The parent's offset would show up in x if a later change of parent failed to keep the world
    // place.
    item->drag->GetTransform().SetParent(&hand->GetTransform(), true);
    item->drag->ClearParent = c.clearParent;
    item->drag->IsSetParent = c.setParent;
    // Parent is filled in for every case, so the detached case also shows that it has no effect
    // without IsSetParent.
    item->drag->Parent = &holder->GetTransform();
    Begin(*item, {2.5f, 1, 0});
    platform::Transform* parent = item->drag->GetTransform().Parent();
    EXPECT_EQ(parent ? parent->GetGameObject() : nullptr, c.expectedParent);
    Vector3 p = item->drag->GetTransform().Position();
    EXPECT_NEAR(p.x, 2.5f, 1e-4f);
    EXPECT_NEAR(p.y, 1, 1e-4f);
    Destroy(&item->drag->Owner());
    Frame();
  }
}

TEST_F(DragDropTest, AnItemThatKeepsItsColliderStillGetsItBackOnAtTheEnd) {
  auto item = MakeItem("Hose", {0, 0, 0});
  item->drag->DisableCollider = false;
  Begin(*item, {0, 0, 0});
  EXPECT_TRUE(item->box->Enabled());
  // Switched off by hand during the drag. The drag end turns the collider on without regard to
  // DisableCollider, so a collider that other code turned off mid-drag comes back too.
  item->box->SetEnabled(false);
  Release(*item, nullptr);
  EXPECT_TRUE(item->box->Enabled());
}

TEST_F(DragDropTest, DeactivationCancelsTheGlideAndEndsTheDragWithoutReleasingTheBlock) {
  auto item = MakeItem("Bag", {-1, 0, 0});
  item->drag->IsReturnOnFail = true;
  Begin(*item, {-1, 0, 0});
  DragTo(*item, ScreenOf({1, 0, 0}));
  Release(*item, nullptr);
  // At 10 units a second three frames cover about half a unit of the two, so the glide is caught
  // on its way.
  Frames(3);
  Vector3 halfway = item->drag->GetTransform().Position();
  ASSERT_LT(halfway.x, 1);
  ASSERT_GT(halfway.x, -1);
  item->drag->Owner().SetActive(false);
  // The release counted one end, and the deactivation during the glide counts another. Listeners
  // must cope with a second end for the same drag.
  EXPECT_EQ(item->ended.calls, 2);
  Frames(30);
  // Only an arrival clears the block, and a cancelled glide never arrives. The 30 frames are more
  // than the whole glide would have taken, and the test has to clear the block itself before the
  // next begin.
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  EXPECT_EQ(item->drag->GetTransform().Position(), halfway);

  // Deactivation mid-drag ends the drag too.
  GeneralSettings::IsBlockInput = false;
  item->drag->Owner().SetActive(true);
  Begin(*item, halfway);
  item->drag->Owner().SetActive(false);
  EXPECT_FALSE(item->drag->IsDragStarted);
  EXPECT_EQ(item->ended.calls, 3);
}

// Return starts the same glide without setting the block, yet its arrival clears the block whoever
// set it. Code that holds a block of its own loses it when such a glide lands.
TEST_F(DragDropTest, ReturnCalledDirectlyDoesNotBlockButReleasesOnArrival) {
  auto item = MakeItem("Shovel", {0, 0, 0});
  Begin(*item, {0, 0, 0});
  DragTo(*item, ScreenOf({0.5f, 0, 0}));
  item->drag->Return();
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  GeneralSettings::IsBlockInput = true;  // someone else's block
  int frames = RunUntil([&] { return !GeneralSettings::IsBlockInput; });
  // Half a unit takes about three frames. More than zero shows that the block held until the glide
  // arrived.
  EXPECT_GT(frames, 0);
  EXPECT_EQ(item->drag->GetTransform().Position(), (Vector3{0, 0, 0}));
}

TEST_F(DragDropTest, ADropLogsTheItemAndZoneNamesRunTogether) {
  LogRecorder log;
  auto item = MakeItem("Apple", {0, 0, 0});
  Dropzone* zone = MakeZone("Basket", {1, 0, 0});
  DragAndDrop(*item, {1, 0, 0}, zone);
  // The log text has no space between the item's name and the words after it, and the test holds
  // it to exactly that.
  EXPECT_TRUE(log.HasLine("Applewas dropped on Basket"));

  // An object without a drag component only logs.
  GameObject* stone = Make("Stone");
  PointerEventData d = PointerAt({0, 300}, stone);
  zone->OnDrop(d);
  EXPECT_TRUE(log.HasLine("Stonewas dropped on Basket"));
  // The count is still the 1 from the apple, so an object without a drag component takes up no
  // place in the zone.
  EXPECT_EQ(zone->CurrentDropCount(), 1);
}

TEST_F(DragDropTest, ThroughThePointerTheDropArrivesBeforeTheDragEnd) {
  auto item = MakeItem("Carrot", {-1, 0, -1});
  item->drag->IsReturnOnFail = true;
  Dropzone* zone = MakeZone("Basket", {1, 0, 0}, DropzoneType::Basket);
  item->drag->Type = DropzoneType::Basket;
  zone->UseDropPosition = true;
  zone->DropPosition = {1, 0.2f, -1};
  // MakeZone steps no frame, so this one lets the zone settle in the scene before the pointer goes
  // down.
  Frame();

  // Pointer input takes positions measured from the top left, hence TopLeftOf instead of ScreenOf.
  // A frame follows each press, move and release so that it is handled before the next one.
  PointerInput::Press(TopLeftOf({-1, 0, 0}), PointerSource::Script);
  Frame();
  PointerInput::Move(TopLeftOf({0, 0, 0}), PointerSource::Script);
  Frame();
  PointerInput::Move(TopLeftOf({1, 0, 0}), PointerSource::Script);
  Frame();
  // Stops the test here if the moves did not start a drag, since the checks on the drop would then
  // mean nothing.
  ASSERT_TRUE(item->drag->IsDragStarted);
  EXPECT_FALSE(item->box->Enabled());  // so the pointer finds the zone under the item
  PointerInput::Release(TopLeftOf({1, 0, 0}), PointerSource::Script);
  Frame();

  // IsReturnOnFail is set, so a drag end that came before the drop would have started a glide home
  // with input blocked. The accepted drop and the free input together show that the drop came
  // first.
  EXPECT_EQ(zone->DragItem.Get(), item->drag);
  EXPECT_EQ(item->accepted.calls, 1);
  EXPECT_EQ(item->ended.calls, 1);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);  // accepted: no glide back
  EXPECT_EQ(item->drag->GetTransform().Position(), (Vector3{1, 0.2f, -1}));
}

}  // namespace
}  // namespace farm
