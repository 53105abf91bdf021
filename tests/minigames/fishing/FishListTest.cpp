/*
 * Checks the list of caught fish on its own, with plain objects in place of the pond and the
 * basket. A catch slides the existing rows down one place and then adds a row at the anchor; a
 * removal closes the gap from below. Rows are clones of templates, and the list keeps track of
 * those it made even after they leave it, so that Clear can destroy them. Dragging is driven by
 * calling the drag handlers directly, in the order begin, outcome, end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkFixture.h"
#include "minigames/fishing/FishList.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/TextRenderer.h"
#include "toolkit/DragBehaviour.h"

namespace farm {
namespace {

using testing::FrameworkTest;

// A list of three row templates (one per kind) in a small scene, rows 0.2 apart.
class FishListTest : public FrameworkTest {
 protected:
  void SetUp() override {
    log = std::make_unique<testing::LogRecorder>();
    std::string rows;
    const char* kinds[] = {"Red", "Blue", "Yellow"};
    for (const char* k : kinds) {
      // A comma goes before each row but the first, which keeps the joined JSON valid. The
      // collider starts disabled, so a row cannot be dragged until ActivateFishes.
      rows += std::string(rows.empty() ? "" : ",") + R"({"name": ")" + k + R"(Row", "components": [
        {"type": "SpriteRenderer", "MaskInteraction": "VisibleInsideMask"},
        {"type": "BoxCollider2D", "Size": [0.4, 0.2], "enabled": false},
        {"type": "DragBehaviour", "Type": "Basket", "ClearParent": false, "IsReturnOnFail": true},
        {"type": "BoardShip", "DragBehaviour": "#DragBehaviour", "Collider2D": "#BoxCollider2D",
         "Sprites": ["#SpriteRenderer"], "Transform": "#Transform"}]})";
    }
    // Three templates exist, but FishItems names only Red and Blue, which leaves Yellow as the
    // kind without a row. The plane's high Speed lets a slide finish within the 0.2 s the tests
    // wait, and its OnMoveDone event tells the list that the slide is over.
    Load(R"({"objects": [
      {"name": "Basket"},
      {"name": "List", "transform": {"position": [1, 0, 0]}, "components": [
        {"type": "FishList", "CounterText": "List/Counter#TextRenderer", "ItemSize": 0.2,
         "FishItems": [{"Item": "Templates/RedRow#BoardShip", "Type": "Red"},
                       {"Item": "Templates/BlueRow#BoardShip", "Type": "Blue"}],
         "Plane": "./Rows/Plane#Move", "Transform": "./Rows#Transform",
         "PlaneTransform": "./Rows/Plane#Transform", "FishPoint": "./Rows#Transform",
         "FishFlipPoint": "./Rows#Transform"}],
       "children": [
        {"name": "Counter", "components": [{"type": "TextRenderer"}]},
        {"name": "Rows", "transform": {"position": [0, 0.5, 0]}, "children": [
          {"name": "Plane", "components": [
            {"type": "Move", "Speed": 100, "IsBlockInput": false,
             "OnMoveDone": [{"target": "List#FishList", "method": "OnMoveDone"}]}]}]}]},
      {"name": "Templates", "active": false, "children": [)" +
         rows + "]}]}");
    list = Find<FishList>("List");
  }
  std::string Counter() {
    return scene().Find("List/Counter")->GetComponent<platform::TextRenderer>()->Text;
  }
  // Each row's height, oldest first.
  std::vector<float> Heights() {
    std::vector<float> out;
    for (auto& r : list->Items) out.push_back(r->GetTransform().Position().y);
    return out;
  }
  // A catch: the rows slide down, then the new row comes at the anchor.
  void Catch(FishType type) {
    // The slide has to end before Add, so that the new row stays at the anchor while the older
    // ones have moved. A first row at 0.5 is at 0.3 after the second catch and at 0.1 after the
    // third.
    list->MoveDown();
    RunFor(0.2);
    list->Add(type);
  }
  FishList* list = nullptr;
  std::unique_ptr<testing::LogRecorder> log;
};

void ExpectHeights(const std::vector<float>& got, const std::vector<float>& want) {
  // The size check is fatal because the loop indexes both vectors. It leaves only this helper; the
  // calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << "row " << i;
}

TEST_F(FishListTest, NewestRowAtTheAnchorOlderOnesOneRowLowerEach) {
  // The comma operator runs Clear first and then reads the text. Clear is what writes the "0", as
  // the counter is empty until the list first updates it.
  EXPECT_EQ((list->Clear(), Counter()), "0");
  Catch(FishType::Red);
  EXPECT_EQ(Counter(), "1");
  Catch(FishType::Blue);
  Catch(FishType::Red);
  EXPECT_EQ(Counter(), "3");
  ExpectHeights(Heights(), {0.1f, 0.3f, 0.5f});
  for (auto& r : list->Items) {
    // Rows rest under the fixed anchor, not under the plane that slides them.
    EXPECT_EQ(r->Owner().Parent(), scene().Find("List/Rows")) << "back under the anchor";
    EXPECT_FALSE(r->Collider2D->Enabled()) << "not draggable before the basket";
  }
  list->ActivateFishes();
  for (auto& r : list->Items) EXPECT_TRUE(r->Collider2D->Enabled());
}

struct RemoveCase {
  const char* name;
  // Items grows at the back, so with three rows 0 is the lowest and 2 the one at the anchor.
  int removed;  // index, oldest first
  // Heights of the two remaining rows, oldest first.
  std::vector<float> after;
};

class FishListRemoveTest : public FishListTest, public ::testing::WithParamInterface<RemoveCase> {};

// A row that leaves takes the rows below it (the older ones) up one row; those above stay.
TEST_P(FishListRemoveTest, OnlyTheRowsBelowSlideUp) {
  const RemoveCase& c = GetParam();
  Catch(FishType::Red);
  Catch(FishType::Blue);
  Catch(FishType::Red);
  BoardShip* row = list->Items[c.removed].Get();
  // Out of the list's tree before Remove, as after a drop in the basket, so that the slide does
  // not concern this row.
  row->GetTransform().SetParent(&scene().Find("Basket")->GetTransform(), true);
  list->Remove(row);
  RunFor(0.2);
  EXPECT_EQ(Counter(), "2");
  ExpectHeights(Heights(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Rows, FishListRemoveTest,
                         ::testing::Values(RemoveCase{"Newest", 2, {0.3f, 0.5f}},
                                           RemoveCase{"Middle", 1, {0.3f, 0.5f}},
                                           RemoveCase{"Oldest", 0, {0.3f, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FishListTest, RemovingTheOldestRowMovesNoOtherRow) {
  Catch(FishType::Red);
  Catch(FishType::Blue);
  std::vector<float> before = Heights();
  BoardShip* oldest = list->Items[0].Get();
  list->Remove(oldest);
  RunFor(0.2);
  // The newer row was at 0.5, the anchor, and has to be there still.
  ExpectHeights(Heights(), {before[1]});
}

TEST_F(FishListTest, ClearDestroysEveryRowItMadeAlsoThoseDroppedElsewhere) {
  // Repeated so that a row or an offset left behind by one round would show up in the next.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Catch(FishType::Red);
    Catch(FishType::Blue);
    BoardShip* dropped = list->Items.back().Get();
    dropped->GetTransform().SetParent(&scene().Find("Basket")->GetTransform(), true);
    list->Remove(dropped);
    RunFor(0.2);
    // One row is still in Items and one lies in the basket; both count as made.
    EXPECT_EQ(list->MadeRows(), 2);
    list->Clear();
    Frame();
    EXPECT_EQ(list->MadeRows(), 0);
    EXPECT_TRUE(scene().Find("Basket")->Children().empty()) << "nothing piles up in the basket";
    EXPECT_EQ(scene().Find("List/Rows")->Children().size(), 1u) << "only the plane";
    EXPECT_EQ(scene().Find("List/Rows/Plane")->GetTransform().LocalPosition().y, 0);
    EXPECT_EQ(Counter(), "0");
  }
}

TEST_F(FishListTest, AKindWithoutARowTemplateAddsNothingAndSaysSo) {
  list->Add(FishType::Yellow);
  EXPECT_TRUE(list->Items.empty());
  EXPECT_TRUE(log->Has("no row for fish type 2"));
  // Still empty, not "0": the failed Add did not touch the counter.
  EXPECT_EQ(Counter(), "");
}

struct MaskCase {
  const char* name;
  // What ends the drag.
  enum class End { Refused, NoZone, Accepted } end;
  // Expected state 1.1 s after the drag ends, once the delay of a second has passed.
  bool maskedAfter;
};

class RowMaskTest : public FishListTest, public ::testing::WithParamInterface<MaskCase> {};

// A dragged row is drawn over the window's edge; unless a zone took it, it is drawn inside the
// window again a second after it was let go.
TEST_P(RowMaskTest, ARowNotTakenIsDrawnInsideTheWindowAgain) {
  const MaskCase& c = GetParam();
  Catch(FishType::Red);
  list->ActivateFishes();
  BoardShip* row = list->Items[0].Get();
  DragBehaviour* drag = row->DragBehaviour.Get();
  PointerEventData data;
  drag->OnBeginDrag(data);
  EXPECT_FALSE(row->IsMasked());
  // The outcome reaches the row before the end of the drag. Over no zone there is no outcome call,
  // and OnEndDrag alone has to bring the mask back.
  switch (c.end) {
    case MaskCase::End::Refused:
      drag->OnDropFailed();
      break;
    case MaskCase::End::Accepted:
      drag->OnSccessfullDrop();
      break;
    case MaskCase::End::NoZone:
      break;
  }
  drag->OnEndDrag(data);
  RunFor(0.9);
  EXPECT_FALSE(row->IsMasked()) << "not before a second";
  // The two waits, 0.9 s and 1.1 s in all, lie on either side of the one-second delay. An accepted
  // row must stay unmasked through both.
  RunFor(0.2);
  EXPECT_EQ(row->IsMasked(), c.maskedAfter);
}

INSTANTIATE_TEST_SUITE_P(Ends, RowMaskTest,
                         ::testing::Values(MaskCase{"Refused", MaskCase::End::Refused, true},
                                           MaskCase{"OverNoZone", MaskCase::End::NoZone, true},
                                           MaskCase{"IntoTheBasket", MaskCase::End::Accepted,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
