/*
 * Checks the data carried by pointer events, and how input from different sources becomes those
 * events. The fixture's handlers append to `log` and `records` together, so entry n of one
 * describes entry n of the other. The tests cover the change to a bottom-left origin, movement
 * summed over a frame, scripted input, ownership of the pointer, the drag threshold, and the way
 * from an object back to window pixels.
 */
#include "PointerFixture.h"

namespace platform::testing {
namespace {

using Log = std::vector<std::string>;

class PointerRecordTest : public PointerFixture {};

struct OriginCase {
  const char* name;
  Vector2 topLeft;
  Vector2 bottomLeft;
};

class BottomLeftOriginTest : public PointerFixture,
                             public ::testing::WithParamInterface<OriginCase> {};

TEST_P(BottomLeftOriginTest, RecordCountsFromTheBottomLeft) {
  // 10 units are 5400 pixels, so the object covers the whole 1920x1080 screen and even a press in
  // a corner hits it.
  Thing<AllEvents>("Screen", 0, 0, 0, 10);
  PointerInput::Press(GetParam().topLeft, PointerSource::Mouse);
  Frame();
  ASSERT_EQ(records.size(), 1u);
  const PointerEventData& d = records[0];
  EXPECT_EQ(d.Position, GetParam().bottomLeft);
  EXPECT_EQ(d.PressPosition, GetParam().bottomLeft);
  Vector3 world = camera->WindowPixelsToWorld(GetParam().topLeft);
  EXPECT_FLOAT_EQ(d.WorldPosition.x, world.x);
  EXPECT_FLOAT_EQ(d.WorldPosition.y, world.y);
  EXPECT_EQ(d.WorldPosition.z, 0);
  EXPECT_EQ(d.PointerPress.Get(), scene().Find("Screen"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BottomLeftOriginTest,
                         ::testing::Values(OriginCase{"TopLeftCorner", {0, 0}, {0, 1080}},
                                           OriginCase{"BottomRightCorner", {1920, 1080}, {1920, 0}},
                                           OriginCase{"NearTheBottom", {100, 1060}, {100, 20}},
                                           OriginCase{"Centre", {960, 540}, {960, 540}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerRecordTest, DragRecordCarriesPressDeltaAndWorldPosition) {
  Thing<AllEvents>("Item", 0, 0, 0, 10);
  Camera* cam = camera;
  // The screen centre now shows world (2, 1), still inside Item, which reaches 5 units from the
  // origin.
  cam->GetTransform().SetPosition({2, 1, -10});  // the world follows the camera
  PointerInput::Press({960, 540}, PointerSource::Mouse);
  Frame();
  PointerInput::Move({980, 540}, PointerSource::Mouse);
  PointerInput::Move({1000, 520}, PointerSource::Mouse);
  Frame();
  PointerInput::Move({1010, 520}, PointerSource::Mouse);
  Frame();
  // down, begin, drag, drag
  ASSERT_EQ(log,
            (Log{"Item:down", "Item:begin@980,540", "Item:drag@1000,560", "Item:drag@1010,560"}));
  // Index 2 is the first drag. It ends at (1000, 560) after a press at (960, 540), hence a delta
  // of (40, 20), although begin was sent at x 980.
  const PointerEventData& first = records[2];
  EXPECT_EQ(first.PressPosition, (Vector2{960, 540}));
  EXPECT_EQ(first.Delta, (Vector2{40, 20})) << "the whole frame's movement";
  EXPECT_TRUE(first.Dragging);
  EXPECT_EQ(first.PointerDrag.Get(), scene().Find("Item"));
  EXPECT_FLOAT_EQ(first.WorldPosition.x, 2 + 40.0f / 540);
  EXPECT_FLOAT_EQ(first.WorldPosition.y, 1 + 20.0f / 540);
  EXPECT_EQ(records[3].Delta, (Vector2{10, 0}));
}

TEST_F(PointerRecordTest, ScriptEventsWaitForTheNextFrameAndKeepTheirOrder) {
  Thing<AllEvents>("Item", 0, 0);
  Vector2 at = Px(0, 0);
  // True means held and false let go, so a change between two calls makes the press or the
  // release.
  PointerInput::Feed(at, true, PointerSource::Script);
  EXPECT_EQ(log, Log{});
  Frame();
  EXPECT_EQ(log, (Log{"Item:down"}));
  PointerInput::Feed(at, false, PointerSource::Script);
  Frame();
  EXPECT_EQ(log, (Log{"Item:down", "Item:up", "Item:click"}));

  // Held, moved one step a frame, let go: a drag, one event a frame.
  log.clear();
  PointerInput::Feed(at, true, PointerSource::Script);
  Frame();
  for (int i = 1; i <= 3; ++i) {
    // Steps of 15 pass the threshold of 10 at once: 960 becomes 975, which gives both begin and
    // drag, then 990 and 1005.
    PointerInput::Feed(at + Vector2{15.0f * i, 0}, true, PointerSource::Script);
    Frame();
  }
  PointerInput::Feed(at + Vector2{45, 0}, false, PointerSource::Script);
  Frame();
  EXPECT_EQ(log, (Log{"Item:down", "Item:begin@975,540", "Item:drag@975,540", "Item:drag@990,540",
                      "Item:drag@1005,540", "Item:up", "Item:drop Item", "Item:end@1005,540"}));
}

TEST_F(PointerRecordTest, OneSourceOwnsThePointerUntilItLetsGo) {
  Thing<ClickOnly>("Left", -1, 0);
  Thing<ClickOnly>("Right", 1, 0);
  PointerInput::Feed(Px(-1, 0), true, PointerSource::Script);
  PointerInput::Press(Px(1, 0), PointerSource::Touch);  // a second pointer is ignored
  PointerInput::Move(Px(1, 0), PointerSource::Touch);
  Frame();
  // Touch does not own the pointer, so its release must not end the script's press; Left gets its
  // click from the script's release below.
  PointerInput::Release(Px(1, 0), PointerSource::Touch);
  PointerInput::Feed(Px(-1, 0), false, PointerSource::Script);
  Frame();
  PointerInput::Press(Px(1, 0), PointerSource::Touch);  // free again
  PointerInput::Release(Px(1, 0), PointerSource::Touch);
  Frame();
  EXPECT_EQ(log, (Log{"Left:click", "Right:click"}));
}

TEST_F(PointerRecordTest, ThresholdComesFromTheSettings) {
  EXPECT_EQ(PointerInput::DragThreshold(), 10);
  ASSERT_TRUE(Settings::Instance().Override("input.dragThreshold=30"));
  Thing<AllEvents>("Item", 0, 0);
  Vector2 at = Px(0, 0);
  PointerInput::Press(at, PointerSource::Mouse);
  // 29 is under the new threshold of 30 but over the usual 10, so a click proves the override is
  // in use. The point is still on Item, which a click needs.
  PointerInput::Move(at + Vector2{29, 0}, PointerSource::Mouse);
  PointerInput::Release(at + Vector2{29, 0}, PointerSource::Mouse);
  Frame();
  EXPECT_EQ(log, (Log{"Item:down", "Item:up", "Item:click"}));
}

TEST_F(PointerRecordTest, ObjectToWindowAimsAtTheColliderCentre) {
  GameObject* withCollider = Thing("WithCollider", 1, 0.5f);
  // The aim is position plus offset: (1 + 0.5, 0.5 - 0.25) gives (1.5, 0.25). Bare has no collider
  // and falls back to its own position.
  withCollider->GetComponent<BoxCollider2D>()->Offset = {0.5f, -0.25f};
  GameObject* bare = Thing("Bare", -1, -0.5f, 0, 0);
  Vector2 px;
  ASSERT_TRUE(PointerInput::ObjectToWindow(*withCollider, px));
  EXPECT_EQ(px, camera->WorldToWindowPixels({1.5f, 0.25f, 0}));
  ASSERT_TRUE(PointerInput::ObjectToWindow(*bare, px));
  EXPECT_EQ(px, (Vector2{420, 810}));
  // Without an enabled camera there is no mapping to the window, so the call has to report
  // failure.
  camera->SetEnabled(false);
  EXPECT_FALSE(PointerInput::ObjectToWindow(*bare, px));
}

}  // namespace
}  // namespace platform::testing
