/*
 * Plays drags onto a basket and checks where the items go, how long they take and when they count
 * as progress. The fixture loads a small mini-game from JSON, in which the drop zone, basket,
 * reset and scene manager refer to each other by path. A drop travels from the zone to the basket,
 * which blocks input, moves the item through a point above itself to the next place, and then
 * reports one step to the manager. Tests watch this through the manager's progress, the global
 * input block and the basket's own state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/BaseSceneManager.h"
#include "framework/Basket.h"
#include "framework/FrameworkFixture.h"
#include "platform/core/TypeRegistry.h"
#include "shell/Reset.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"

namespace farm {
namespace {

using testing::FrameworkTest;

// A mini-game that only counts.
class CountingStages : public BaseSceneManager {
 public:
  // The base class calls both of these; they stay empty because the tests read progress from the
  // current stage.
  void OnStageChange(StageType) override {}
  void OnUpdateProgress(int, int) override {}
  static void Describe(Schema<CountingStages>& s) { s.Base<BaseSceneManager>("BaseSceneManager"); }
};
FARM_REGISTER_COMPONENT(CountingStages);

// A basket at (0, -2) with a pass-through point at (0, 0) and three places, the third turned by
// 30 degrees, in a mini-game whose one stage needs ten items.
class BasketTest : public FrameworkTest {
 protected:
  BasketTest() {
    Load(R"({"objects": [
      {"name": "Holder", "components": [{"type": "LevelDoneProbe"}, {"type": "StickerProbe"}]},
      {"name": "Game", "components": [{"type": "CountingStages",
        "Stages": [{"ProgressToDone": 10}], "Basket": "Game/Basket#Reset",
        "SceneHolder": "Holder", "crosspSticker": "Holder", "Rays": "Game/Rays"}],
       "children": [
        {"name": "Rays", "active": false},
        {"name": "Basket", "transform": {"position": [0, -2, 0]}, "components": [
          {"type": "Reset"},
          {"type": "Dropzone", "Type": "Basket", "UseDropPosition": false},
          {"type": "Basket", "Arrow": "Game/Basket/Arrow", "Dropzone": "Game/Basket#Dropzone",
           "Reset": "Game/Basket#Reset", "SceneManager": "Game#CountingStages",
           "MovePosition": "Game/Basket/Via#Transform",
           "Items": ["Game/Basket/P1#Reset", "Game/Basket/P2#Reset", "Game/Basket/P3#Reset"]}],
         "children": [
          {"name": "Arrow", "active": false},
          {"name": "Via", "transform": {"position": [0, 2, 0]}},
          {"name": "P1", "transform": {"position": [-1, 0, 0]}, "components": [{"type": "Reset"}]},
          {"name": "P2", "transform": {"position": [0, 0, 0]}, "components": [{"type": "Reset"}]},
          {"name": "P3", "transform": {"position": [1, 0, 0], "rotation": [0, 0, 30]},
           "components": [{"type": "Reset"}]}]}]}]})");
    game = Find<CountingStages>("Game");
    basket = Find<Basket>("Game/Basket");
    zone = Find<Dropzone>("Game/Basket");
    // The manager announces its first stage a second after activation, so each test begins with
    // that already past.
    RunFor(1.1);
  }

  GameObject* Apple(int i) {
    GameObject* g = Make("Apple" + std::to_string(i), nullptr, {4, 3, 0});
    // Turned by 90 degrees, which matches none of the places, so the rotation check on the third
    // place proves the item was turned on the way.
    g->GetTransform().SetEulerAngles({0, 0, 90});
    // Same type as the zone in the scene above, so the item and the zone belong together.
    g->AddComponent<DragBehaviour>()->Type = DropzoneType::Basket;
    Frame();
    return g;
  }
  // A drag onto the basket, as the pointer delivers it: begin, drop, end.
  void Drop(GameObject* item) {
    PointerEventData data;
    // The zone learns which item was dropped from this field, so it has to be set before the
    // events are sent.
    data.PointerDrag = item;
    auto* drag = item->GetComponent<DragBehaviour>();
    drag->OnBeginDrag(data);
    zone->OnDrop(data);
    drag->OnEndDrag(data);
  }
  int Progress() { return game->CurrentStage()->CurrentProgress; }
  Vector3 PlaceOf(int n) {
    return scene().Find("Game/Basket/P" + std::to_string(n))->GetTransform().Position();
  }

  CountingStages* game = nullptr;
  Basket* basket = nullptr;
  Dropzone* zone = nullptr;
  testing::LogRecorder log;
};

TEST_F(BasketTest, ItemsFillThePlacesInOrderAndTheLastPlaceTakesTheRest) {
  // Expected place for each drop: the fourth and fifth items go to the third place as well.
  const int places[] = {1, 2, 3, 3, 3};
  Quaternion turned = scene().Find("Game/Basket/P3")->GetTransform().Rotation();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    GameObject* apple = Apple(i);
    double dropped = Now();
    Drop(apple);
    EXPECT_TRUE(GeneralSettings::IsBlockInput);
    EXPECT_TRUE(basket->IsMoving());
    float nearestVia = 100;
    int frames = RunUntil([&] {
      Vector3 p = apple->GetTransform().Position();
      // The point is a child at y 2 of a basket at y -2, which puts it at the world origin.
      nearestVia = std::min(nearestVia, Vector3::Distance(p, {0, 0, 0}));
      // Checked on every frame of the move: the block may be lifted only once the item has been
      // counted.
      if (Progress() <= i) {
        EXPECT_TRUE(GeneralSettings::IsBlockInput);
      }
      return Progress() == i + 1;
    });
    ASSERT_GT(frames, 0);
    EXPECT_NEAR(Now() - dropped, 0.6, 2.5 * Step) << "two legs of 0.3 s";
    EXPECT_LT(nearestVia, 0.05f) << "passes through the point above the basket";
    EXPECT_FALSE(GeneralSettings::IsBlockInput);
    EXPECT_FALSE(basket->IsMoving());
    Vector3 at = apple->GetTransform().Position();
    EXPECT_LT(Vector3::Distance(at, PlaceOf(places[i])), 1e-4f);
    if (places[i] == 3) {
      // A quaternion and its negative describe the same rotation, so the absolute value of the dot
      // product is compared with 1.
      EXPECT_NEAR(std::fabs(Quaternion::Dot(apple->GetTransform().Rotation(), turned)), 1, 1e-4);
    }
    EXPECT_EQ(apple->Parent(), nullptr) << "stays at the top level";
    Frames(5);
  }
  // Half of the ten steps the stage needs, so no level end gets in the way of the drops.
  EXPECT_EQ(Progress(), 5);
}

TEST_F(BasketTest, ADropWhileAnItemIsOnItsWayIsIgnored) {
  GameObject* first = Apple(1);
  GameObject* second = Apple(2);
  Drop(first);
  Frames(5);
  GeneralSettings::IsBlockInput = false;  // released by someone else meanwhile
  Drop(second);
  // Shows that the second drop did reach the zone, so it is the basket that turned it away while
  // its item was moving.
  EXPECT_EQ(zone->CurrentDropCount(), 2) << "the zone counted it";
  RunFor(1.5);
  EXPECT_EQ(Progress(), 1);
  EXPECT_EQ(second->GetTransform().Position(), (Vector3{4, 3, 0})) << "left where released";
  // Only the first item used a place: 3 - 1 = 2.
  EXPECT_EQ(basket->PlacesLeft(), 2u);
}

TEST_F(BasketTest, AfterAResetTheFirstItemGoesToTheFirstPlaceAgain) {
  for (int i = 0; i < 2; ++i) {
    Drop(Apple(i));
    // Longer than the 0.6 s an item travels, so the next drop meets a basket at rest.
    RunFor(0.8);
  }
  ASSERT_EQ(basket->PlacesLeft(), 1u);
  basket->ActivateArrow();
  // Hiding and showing the mini-game resets the basket through its Reset.
  game->Owner().SetActive(false);
  game->Owner().SetActive(true);
  EXPECT_FALSE(scene().Find("Game/Basket/Arrow")->ActiveSelf());
  EXPECT_EQ(basket->PlacesLeft(), 3u);
  // Showing the mini-game starts its one-second wait over again.
  RunFor(1.1);
  GameObject* apple = Apple(9);
  Drop(apple);
  RunFor(0.8);
  EXPECT_LT(Vector3::Distance(apple->GetTransform().Position(), PlaceOf(1)), 1e-4f);
  // One and not three: the reset also cleared the progress of the two earlier items.
  EXPECT_EQ(Progress(), 1);
}

TEST_F(BasketTest, TheArrowHintsUntilTheNextDrop) {
  GameObject* arrow = scene().Find("Game/Basket/Arrow");
  basket->ActivateArrow();
  EXPECT_TRUE(arrow->ActiveSelf());
  Drop(Apple(1));
  EXPECT_FALSE(arrow->ActiveSelf());
}

TEST_F(BasketTest, WithoutARecordedItemOrAFreePlaceNothingMoves) {
  // Called directly, without a drag, so there is no item for the basket to move.
  basket->OnDrop();
  EXPECT_TRUE(log.HasLine("DragItem is null"));
  EXPECT_FALSE(GeneralSettings::IsBlockInput);

  basket->Items.clear();
  // Resetting after the list is emptied leaves the basket without a place to offer to the next
  // drop.
  basket->ResetToDefault();
  Drop(Apple(1));
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  EXPECT_FALSE(basket->IsMoving());
  // Longer than the 0.6 s of a move, so a late progress step would show up.
  RunFor(1);
  EXPECT_EQ(Progress(), 0);
}

}  // namespace
}  // namespace farm
