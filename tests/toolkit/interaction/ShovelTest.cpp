#include <gtest/gtest.h>

#include "ToolkitFixture.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"
#include "toolkit/Move.h"
#include "toolkit/Shovel.h"

namespace farm {
namespace {

using testing::Counter;
using testing::LogRecorder;
using testing::ToolkitTest;

// Empty until IsDig; the dig plays for half a second and ends in the loaded state tagged "Dirt";
// IsClear empties it from anywhere.
const char* kShovelController = R"({
  "parameters": {"IsDig": "bool", "IsClear": "trigger"},
  "default": "Empty",
  "states": [
    {"name": "Empty", "tag": "Empty"},
    {"name": "Dig", "tag": "Dig",
     "clip": {"tracks": {"Blade": {"position": {"y": [[0, 0], [0.5, -0.2]]}}}}},
    {"name": "Loaded", "tag": "Dirt"}
  ],
  "transitions": [
    {"from": "Empty", "to": "Dig", "conditions": ["IsDig"]},
    {"from": "Dig", "to": "Loaded", "exitTime": 1},
    {"from": "any", "to": "Empty", "conditions": ["IsClear"]}
  ]
})";

// The shovel waits at (3, -1) with its earth hints hidden; a hole at (1, 0); the earth heap at
// (-1, -0.6) with its throwing place at (-1.2, -0.4); another heap at (-1, 1.5) that the shovel
// does not list.
const char* kScene = R"({"objects": [
  {"name": "Hole", "tag": "Hole", "transform": {"position": [1, 0, 0]},
   "components": [{"type": "BoxCollider2D", "IsTrigger": true, "Size": [0.4, 0.4]}]},
  {"name": "Heap", "tag": "Earth", "transform": {"position": [-1, -0.6, 0]},
   "components": [{"type": "BoxCollider2D", "IsTrigger": true, "Size": [0.6, 0.6]},
                  {"type": "Dropzone", "Type": "Hole", "UseDropPosition": false}]},
  {"name": "OtherHeap", "tag": "Earth", "transform": {"position": [-1, 1.5, 0]},
   "components": [{"type": "BoxCollider2D", "IsTrigger": true, "Size": [0.6, 0.6]},
                  {"type": "Dropzone"}]},
  {"name": "Hint1", "active": false},
  {"name": "Hint2", "active": false},
  {"name": "Shovel", "transform": {"position": [3, -1, 0], "scale": [1.2, 1.2, 1]},
   "children": [{"name": "Blade"}],
   "components": [
     {"type": "BoxCollider2D", "IsTrigger": true, "Size": [0.3, 0.3]},
     {"type": "DragBehaviour", "Type": "Ignore", "DisableCollider": false, "IsReturnOnFail": true,
      "OnBeginDragEvent": [{"target": "Shovel#Shovel", "method": "Drag", "arg": true}],
      "OnEndDragEvent": [{"target": "Shovel#Shovel", "method": "Drag", "arg": false}]},
     {"type": "Animator"},
     {"type": "Move", "Speed": 10, "MovePosition": [3, -1, 0]},
     {"type": "Move", "enabled": false, "Speed": 10, "MovePosition": [6, 3, 0],
      "IsBlockInput": false},
     {"type": "Shovel",
      "Dropzones": [{"Dropzone": "Heap", "Position": [-1.2, -0.4, 0]}],
      "EarthHint": ["Hint1", "Hint2"],
      "MoveScript": "Shovel#Move", "Animator": "Shovel#Animator",
      "Collider2D": "Shovel#BoxCollider2D", "DragBehaviour": "Shovel#DragBehaviour",
      "EndMoveScript": "Shovel#Move:1"}
   ]}
]})";

class ShovelTest : public ToolkitTest {
 protected:
  ShovelTest() {
    AnimationSystem::Install(scene());
    Load(kScene);
    GameObject* s = scene().Find("Shovel");
    shovel = s->GetComponent<Shovel>();
    drag = s->GetComponent<DragBehaviour>();
    animator = s->GetComponent<Animator>();
    box = s->GetComponent<BoxCollider2D>();
    std::vector<Move*> moves = s->GetComponents<Move>();
    homeMove = moves.at(0);
    endMove = moves.at(1);
    EXPECT_EQ(shovel->EndMoveScript.Get(), endMove) << "the second mover, by its index";
    std::vector<LoadError> errors;
    auto controller = ParseController(kShovelController, "shovel.json", errors);
    EXPECT_TRUE(controller) << SceneLoader::FormatErrors(errors);
    animator->SetController(controller);
    hole = scene().Find("Hole");
    heap = scene().Find("Heap")->GetComponent<Dropzone>();
    hints = {scene().Find("Hint1"), scene().Find("Hint2")};
    digDone.Hook(shovel->OnDigDone);
    shovel->OnDigDoneWithObject.AddListener([this](GameObject* g) { dugHoles.push_back(g); });
    thrown.Hook(heap->OnDropEvent);
    Frame();
  }

  void Pointer(void (DragBehaviour::*handler)(PointerEventData&), Vector3 world) {
    PointerEventData d = PointerAt(ScreenOf(world), &drag->Owner());
    (drag->*handler)(d);
  }
  void DragShovelTo(Vector3 world) { Pointer(&DragBehaviour::OnDrag, world); }
  Vector3 ShovelAt() const { return shovel->GetTransform().Position(); }
  bool HintsShown() const { return hints[0]->ActiveSelf() && hints[1]->ActiveSelf(); }
  bool HintsHidden() const { return !hints[0]->ActiveSelf() && !hints[1]->ActiveSelf(); }

  // Drags the empty shovel onto the hole and waits for the loaded state.
  void DigOnce() {
    Pointer(&DragBehaviour::OnBeginDrag, ShovelAt());
    DragShovelTo({1, 0, 0});
    ASSERT_GT(RunUntil([&] { return digDone.calls > 0; }, 200), 0);
  }

  Shovel* shovel = nullptr;
  DragBehaviour* drag = nullptr;
  Animator* animator = nullptr;
  BoxCollider2D* box = nullptr;
  Move* homeMove = nullptr;
  Move* endMove = nullptr;
  GameObject* hole = nullptr;
  Dropzone* heap = nullptr;
  std::vector<GameObject*> hints;
  Counter digDone, thrown;
  std::vector<GameObject*> dugHoles;
};

TEST_F(ShovelTest, DigThrowAndComeBack) {
  Pointer(&DragBehaviour::OnBeginDrag, {3, -1, 0});
  EXPECT_TRUE(HintsHidden());  // empty: no hints while dragged
  DragShovelTo({1, 0, 0});
  Frame();  // the contact with the hole begins: the dig starts
  EXPECT_TRUE(shovel->IsDig());
  EXPECT_FALSE(drag->IsReturnOnFail);
  Frames(4);
  EXPECT_TRUE(drag->BlockDrag);
  EXPECT_TRUE(animator->GetBool("IsDig"));

  // The shovel stays at the hole while the finger moves on.
  DragShovelTo({2, 1, 0});
  EXPECT_EQ(ShovelAt(), (Vector3{1, 0, 0}));
  int frames = RunUntil([&] { return digDone.calls > 0; }, 200);
  // Half a second of digging, then at most one poll of 0.2 s.
  EXPECT_GE(frames, 25);
  EXPECT_LE(frames, 50);
  EXPECT_EQ(digDone.calls, 1);
  EXPECT_EQ(dugHoles, (std::vector<GameObject*>{hole}));
  EXPECT_TRUE(shovel->IsDirt());
  EXPECT_FALSE(shovel->IsDig());
  EXPECT_FALSE(drag->BlockDrag);
  EXPECT_FALSE(box->IsTrigger);
  EXPECT_EQ(drag->Type, DropzoneType::Hole);
  EXPECT_TRUE(HintsShown());

  // Loaded onto the heap: the throw glides and shrinks onto the throwing place, input blocked.
  LogRecorder log;
  DragShovelTo({-1, -0.6f, 0});
  Frame();
  EXPECT_TRUE(shovel->IsThrowStarted());
  EXPECT_FALSE(drag->Enabled());
  EXPECT_FALSE(animator->Enabled());
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  EXPECT_TRUE(HintsHidden());  // disabling the drag ended it
  EXPECT_TRUE(log.HasLine("-1.2,-0.4,0"));
  int blocked = RunUntil([] { return !GeneralSettings::IsBlockInput; }, 200);
  EXPECT_GE(blocked, 29);
  EXPECT_LE(blocked, 33);
  EXPECT_TRUE(log.HasLine("Move scale done"));
  EXPECT_TRUE(log.HasLine("Move done"));
  EXPECT_NEAR(ShovelAt().x, -1.2f, 1e-4f);
  EXPECT_NEAR(ShovelAt().y, -0.4f, 1e-4f);
  EXPECT_NEAR(shovel->GetTransform().LocalScale().x, Shovel::ThrowScale.x, 1e-4f);
  EXPECT_NEAR(shovel->GetTransform().LocalScale().y, Shovel::ThrowScale.y, 1e-4f);
  EXPECT_EQ(thrown.calls, 1);
  EXPECT_EQ(heap->DragItem.Get(), drag);
  EXPECT_EQ(heap->CurrentDropCount(), 0);  // handed over, not dropped
  EXPECT_FALSE(shovel->Owner().ActiveSelf());
  EXPECT_FALSE(shovel->IsThrowStarted());
  EXPECT_TRUE(drag->Enabled());
  EXPECT_TRUE(animator->Enabled());
  EXPECT_TRUE(drag->IsReturnOnFail);

  // The mini-game brings it back through the heap: emptied, refused everywhere, home again.
  Counter home;
  home.Hook(homeMove->OnMoveDone);
  heap->SetActiveDragItem(true);
  EXPECT_TRUE(shovel->Owner().ActiveSelf());
  EXPECT_FALSE(shovel->IsDirt());
  EXPECT_EQ(drag->Type, DropzoneType::Ignore);
  EXPECT_TRUE(box->Enabled());
  ASSERT_GT(RunUntil([&] { return home.calls > 0; }, 200), 0);
  EXPECT_EQ(ShovelAt(), (Vector3{3, -1, 0}));
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  EXPECT_TRUE(animator->IsTag("Empty"));

  // And digs again, the whole dig over.
  Pointer(&DragBehaviour::OnBeginDrag, ShovelAt());
  DragShovelTo({1, 0, 0});
  frames = RunUntil([&] { return digDone.calls > 1; }, 200);
  EXPECT_GE(frames, 25);
  EXPECT_EQ(dugHoles.size(), 2u);
}

TEST_F(ShovelTest, TheEmptyShovelPassingAHoleUndraggedDoesNotDig) {
  Pointer(&DragBehaviour::OnBeginDrag, {3, -1, 0});
  Pointer(&DragBehaviour::OnEndDrag, {3, -1, 0});
  shovel->GetTransform().SetPosition({1, 0, 0});
  Frames(30);
  EXPECT_FALSE(shovel->IsDig());
  EXPECT_EQ(digDone.calls, 0);
}

struct ExitCase {
  const char* name;
  bool dragged;
  bool returnOnFail;
  bool glidesBack;
};

TEST_F(ShovelTest, LeavingAHoleWithoutDiggingReArmsTheGlideBack) {
  const ExitCase cases[] = {
      {"left lying there: glides back", false, false, true},
      {"still dragged: the drag end decides", true, false, false},
      {"already returning on fail", false, true, false},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    GeneralSettings::IsBlockInput = false;
    shovel->GetTransform().SetPosition({3, -1, 0});
    Frame();
    // A drag that begins and ends at home, so home is where a glide goes.
    Pointer(&DragBehaviour::OnBeginDrag, {3, -1, 0});
    Pointer(&DragBehaviour::OnEndDrag, {3, -1, 0});
    Frame();
    // Put on the hole while not dragged: no dig.
    shovel->GetTransform().SetPosition({1, 0, 0});
    Frame();
    ASSERT_FALSE(shovel->IsDig());
    shovel->Drag(c.dragged);
    drag->IsReturnOnFail = c.returnOnFail;
    drag->BlockDrag = true;
    box->IsTrigger = true;
    shovel->GetTransform().SetPosition({1.8f, 0, 0});
    Frame();  // the contact ends
    EXPECT_TRUE(drag->IsReturnOnFail);
    EXPECT_FALSE(box->IsTrigger);
    EXPECT_FALSE(drag->BlockDrag);
    RunUntil([&] { return drag->RoutineCount() == 0; }, 100);
    if (c.glidesBack) {
      EXPECT_EQ(ShovelAt(), (Vector3{3, -1, 0}));
    } else {
      EXPECT_EQ(ShovelAt(), (Vector3{1.8f, 0, 0}));
    }
  }
}

TEST_F(ShovelTest, ALoadedShovelOnAnUnlistedHeapThrowsToTheOrigin) {
  DigOnce();
  LogRecorder log;
  Counter other;
  Dropzone* otherHeap = scene().Find("OtherHeap")->GetComponent<Dropzone>();
  other.Hook(otherHeap->OnDropEvent);
  DragShovelTo({-1, 1.5f, 0});
  Frame();
  EXPECT_TRUE(log.HasLine("0,0,0"));
  RunUntil([] { return !GeneralSettings::IsBlockInput; }, 200);
  EXPECT_NEAR(ShovelAt().x, 0, 1e-4f);
  EXPECT_NEAR(ShovelAt().y, 0, 1e-4f);
  EXPECT_EQ(other.calls, 1);
  EXPECT_EQ(otherHeap->DragItem.Get(), drag);
  EXPECT_EQ(thrown.calls, 0);
}

TEST_F(ShovelTest, AnEmptyShovelTouchingAHeapDoesNotThrow) {
  Pointer(&DragBehaviour::OnBeginDrag, {3, -1, 0});
  DragShovelTo({-1, -0.6f, 0});
  Frames(40);
  EXPECT_FALSE(shovel->IsThrowStarted());
  EXPECT_EQ(thrown.calls, 0);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

TEST_F(ShovelTest, AThrowIntoAHeapWithoutADropzoneStillHidesTheShovel) {
  // A design error: the heap is tagged but has no zone. The throw ends all the same.
  GameObject* bare = Make("Bare", nullptr, {-3, 0, 0});
  bare->Tag = "Earth";
  AddBox(bare, {0.6f, 0.6f});
  shovel->Dropzones.push_back({bare, {-3, 0.2f, 0}});
  DigOnce();
  LogRecorder log;
  DragShovelTo({-3, 0, 0});
  RunUntil([] { return !GeneralSettings::IsBlockInput; }, 200);
  EXPECT_TRUE(log.HasLine("Shovel: the earth object has no Dropzone"));
  EXPECT_FALSE(shovel->Owner().ActiveSelf());
  EXPECT_FALSE(shovel->IsThrowStarted());
  EXPECT_TRUE(drag->Enabled());
}

TEST_F(ShovelTest, EndSendsTheShovelAwayForGood) {
  DigOnce();
  DragShovelTo({-1, -0.6f, 0});
  RunUntil([] { return !GeneralSettings::IsBlockInput; }, 200);
  ASSERT_FALSE(shovel->Owner().ActiveSelf());

  Counter left;
  left.Hook(endMove->OnMoveDone);
  heap->SetActiveDragItem(true);  // back, as after every throw
  shovel->End();
  EXPECT_TRUE(shovel->IsEnd());
  EXPECT_FALSE(box->Enabled());
  EXPECT_FALSE(homeMove->Enabled());
  EXPECT_FALSE(drag->Enabled());
  EXPECT_TRUE(endMove->Enabled());
  ASSERT_GT(RunUntil([&] { return left.calls > 0; }, 300), 0);
  EXPECT_EQ(ShovelAt(), (Vector3{6, 3, 0}));
  EXPECT_FALSE(shovel->IsDirt());
  Frames(30);  // the return it cut short does not pull it back or hold the input block
  EXPECT_EQ(ShovelAt(), (Vector3{6, 3, 0}));
  EXPECT_FALSE(GeneralSettings::IsBlockInput);

  // End() emptied it, so a later activation only frees the drag.
  shovel->Owner().SetActive(false);
  left.calls = 0;
  shovel->GetTransform().SetPosition({0, 0, 0});
  shovel->Owner().SetActive(true);
  EXPECT_FALSE(drag->BlockDrag);
  Frame();
  EXPECT_EQ(ShovelAt(), (Vector3{0, 0, 0}));  // not loaded: nothing moves it
}

TEST_F(ShovelTest, HintsShowOnlyWhileALoadedShovelIsDragged) {
  shovel->Drag(true);
  EXPECT_TRUE(HintsHidden());
  DigOnce();
  EXPECT_TRUE(HintsShown());
  shovel->Drag(false);
  EXPECT_TRUE(HintsHidden());
  shovel->Drag(true);
  EXPECT_TRUE(HintsShown());
}

}  // namespace
}  // namespace farm
