/*
 * Replays short scripts of mouse actions and compares the resulting event log with the expected
 * one, order included. A case is a list of frames: the actions of one inner list are issued
 * together, then a single Frame() lets the input code turn them into handler calls. Places are
 * given by name and looked up in the map that SetUp fills, so the cases need little screen
 * arithmetic. Logged positions count from the bottom left and the offsets from the top left, so
 * moving down lowers the logged y.
 */
#include <functional>
#include <map>

#include "PointerFixture.h"

namespace platform::testing {
namespace {

using Log = std::vector<std::string>;

// One pointer action at a named place (plus an offset in window pixels), or a call.
struct Act {
  enum Kind { Press, Move, Release, Call } kind;
  std::string at;
  Vector2 offset{};
  std::function<void(Scene&)> call;
};
Act P(std::string at, Vector2 offset = {}) { return {Act::Press, std::move(at), offset, {}}; }
Act M(std::string at, Vector2 offset = {}) { return {Act::Move, std::move(at), offset, {}}; }
Act R(std::string at, Vector2 offset = {}) { return {Act::Release, std::move(at), offset, {}}; }
// Runs while the frame's actions are being issued, before Frame() handles them, so a change made
// here also affects moves and releases listed beside it.
Act Do(std::function<void(Scene&)> f) { return {Act::Call, "", {}, std::move(f)}; }

struct SequenceCase {
  const char* name;
  std::vector<std::vector<Act>> frames;  // the actions queued before each frame
  Log expected;
};

// Item (every handler) at window (420, 540), Button (click only) at (1500, 540), Zone (drop
// only) at (960, 972), Front at (960, 108) under Basket (drop only, no collider), Empty at
// (960, 540) where nothing is. Bottom-left y is 1080 minus top-left y.
class PointerSequenceTest : public PointerFixture,
                            public ::testing::WithParamInterface<SequenceCase> {
 protected:
  void SetUp() override {
    // Has to come first: Px needs the camera created there, and the objects need its live scene.
    PointerFixture::SetUp();
    Thing<AllEvents>("Item", -1, 0);
    Thing<ClickOnly>("Button", 1, 0);
    Thing<DropOnly>("Zone", 0, -0.8f);
    // The last 0 leaves Basket without a collider: a drop reaches it through its child Front,
    // which has a collider and no handler.
    GameObject* basket = Thing<DropOnly>("Basket", 0, 0, 0, 0);
    Thing("Front", 0, 0.8f, 0, 0.4f, basket);
    places = {{"Item", Px(-1, 0)},
              {"Button", Px(1, 0)},
              {"Zone", Px(0, -0.8f)},
              {"Front", Px(0, 0.8f)},
              {"Empty", Px(0, 0)}};
  }
  std::map<std::string, Vector2> places;
};

TEST_P(PointerSequenceTest, EventsArriveInOrder) {
  for (const auto& frame : GetParam().frames) {
    for (const Act& a : frame) {
      // A call has no place, so the lookup is skipped; `at` throws on a name that is not in the
      // map.
      Vector2 p = a.kind == Act::Call ? Vector2{} : places.at(a.at) + a.offset;
      switch (a.kind) {
        case Act::Press:
          PointerInput::Press(p, PointerSource::Mouse);
          break;
        case Act::Move:
          PointerInput::Move(p, PointerSource::Mouse);
          break;
        case Act::Release:
          PointerInput::Release(p, PointerSource::Mouse);
          break;
        case Act::Call:
          a.call(scene());
          break;
      }
    }
    Frame();
  }
  EXPECT_EQ(log, GetParam().expected);
  // The cases end with a release, so a pointer still held here means that the sequence left state
  // behind.
  EXPECT_FALSE(PointerInput::Pressed());
}

// Turns off the handler alone. The object stays active with its collider and is still what a later
// drop reports as dragged.
void DisableItem(Scene& s) { s.Find("Item")->GetComponent<AllEvents>()->SetEnabled(false); }
void HideItem(Scene& s) { s.Find("Item")->SetActive(false); }

// The threshold is 10 pixels: 9 still clicks, 10 begins a drag. Begin carries the move that
// crossed it and drag the frame's last position: moves of 20, 40 and 60 from x 420 give begin@440
// and one drag@480. An offset of (80, 5) logs as 500,535 because y is flipped. Item is 216 pixels
// wide, so short drags end over Item itself and drop there. Button has no drag handler, so a 540
// pixel trip away and back still clicks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerSequenceTest,
    ::testing::Values(
        SequenceCase{"Tap", {{P("Item")}, {R("Item")}}, {"Item:down", "Item:up", "Item:click"}},
        SequenceCase{
            "TapInOneFrame", {{P("Item"), R("Item")}}, {"Item:down", "Item:up", "Item:click"}},
        SequenceCase{"MoveBelowThresholdStillClicks",
                     {{P("Item")}, {M("Item", {9, 0})}, {R("Item", {9, 0})}},
                     {"Item:down", "Item:up", "Item:click"}},
        SequenceCase{"ThresholdBeginsDragAndNoClick",
                     {{P("Item")}, {M("Item", {10, 0})}, {R("Item", {10, 0})}},
                     {"Item:down", "Item:begin@430,540", "Item:drag@430,540", "Item:up",
                      "Item:drop Item", "Item:end@430,540"}},
        SequenceCase{"DropBeforeDragEnd",
                     {{P("Item")}, {M("Item", {30, 0})}, {M("Zone")}, {R("Zone")}},
                     {"Item:down", "Item:begin@450,540", "Item:drag@450,540", "Item:drag@960,108",
                      "Item:up", "Zone:drop Item", "Item:end@960,108"}},
        SequenceCase{"OneDragPerFrameWithTheLatestPosition",
                     {{P("Item")},
                      {M("Item", {20, 0}), M("Item", {40, 0}), M("Item", {60, 0})},
                      {M("Item", {61, 0}), M("Item", {80, 5})},
                      {R("Item", {80, 5})}},
                     {"Item:down", "Item:begin@440,540", "Item:drag@480,540", "Item:drag@500,535",
                      "Item:up", "Item:drop Item", "Item:end@500,535"}},
        // Moves in the release frame make that frame's one drag, at the release point.
        SequenceCase{"ReleaseFrameSendsOneDragFirst",
                     {{P("Item")}, {M("Item", {30, 0})}, {M("Item", {50, 0}), R("Zone")}},
                     {"Item:down", "Item:begin@450,540", "Item:drag@450,540", "Item:drag@960,108",
                      "Item:up", "Zone:drop Item", "Item:end@960,108"}},
        SequenceCase{"NoClickAfterADrag",
                     {{P("Item")}, {M("Item", {40, 0})}, {M("Item")}, {R("Item")}},
                     {"Item:down", "Item:begin@460,540", "Item:drag@460,540", "Item:drag@420,540",
                      "Item:up", "Item:drop Item", "Item:end@420,540"}},
        SequenceCase{"DropGoesToTheNearestAncestorWithAHandler",
                     {{P("Item")}, {M("Front")}, {R("Front")}},
                     {"Item:down", "Item:begin@960,972", "Item:drag@960,972", "Item:up",
                      "Basket:drop Item", "Item:end@960,972"}},
        SequenceCase{"ReleaseOverNothingHasNoDrop",
                     {{P("Item")}, {M("Empty")}, {R("Empty")}},
                     {"Item:down", "Item:begin@960,540", "Item:drag@960,540", "Item:up",
                      "Item:end@960,540"}},
        SequenceCase{
            "ClickNeedsTheReleaseOnTheSameObject", {{P("Button")}, {M("Empty")}, {R("Empty")}}, {}},
        SequenceCase{"LeavingAndComingBackStillClicks",
                     {{P("Button")}, {M("Empty")}, {M("Button")}, {R("Button")}},
                     {"Button:click"}},
        SequenceCase{"NoDragBegunMeansNoDrop", {{P("Empty")}, {M("Zone")}, {R("Zone")}}, {}},
        SequenceCase{"DisabledHandlerHearsNothingMoreButTheDropComes",
                     {{P("Item")}, {M("Item", {30, 0})}, {Do(DisableItem), M("Zone")}, {R("Zone")}},
                     {"Item:down", "Item:begin@450,540", "Item:drag@450,540", "Zone:drop Item"}},
        SequenceCase{
            "HiddenObjectHearsNothing", {{P("Item")}, {Do(HideItem), R("Item")}}, {"Item:down"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::testing
