/*
 * Drives a HandController through bringing tools, letting go of them, taking them back and being
 * reset, and checks timing, parents and ownership at each step. The fixture builds an inactive
 * hand and an inactive template; tests put copies in the grip with SetItem, show the hand by
 * activating it or with Show, and call ReturnItem for the way back. Time moves only when a test
 * steps frames, so waits are checked by stopping just before and just after the expected moment.
 * Handles tell whether an object was destroyed without touching it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/FrameworkFixture.h"
#include "framework/HandController.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "shell/Reset.h"
#include "toolkit/AnimationBehaviour.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/MouseDownBehaviour.h"
#include "toolkit/Move.h"

namespace farm {
namespace {

using testing::Counter;
using testing::FrameworkTest;

// The clip has a length but no curves: the tests need only its name and the time it takes.
std::shared_ptr<AnimationClip> Clip(const std::string& name, float length) {
  auto clip = std::make_shared<AnimationClip>();
  clip->Name = name;
  clip->Length = length;
  return clip;
}

// A hand at the origin with its grip 1 below, enter and leave clips of half a second, and a
// watering-can template 0.8 high that can be dragged, tapped and moved.
class HandControllerTest : public FrameworkTest {
 protected:
  // The hand is wired up while inactive, so its first activation, which starts the showing, finds
  // every reference set. The template is inactive too, and the first test checks that SetItem
  // still yields an active copy.
  HandControllerTest() {
    std::string error;
    // At 100 pixels per unit the 50 x 80 "can" is 0.5 x 0.8 units, which gives the half height of
    // 0.4 used in the grip position.
    EXPECT_TRUE(SpriteAtlas::Instance().LoadText(
        R"({"ppu": 100, "sprites": {"can": {"image": "p.png", "rect": [0, 0, 50, 80]},
                                    "glove": {"image": "p.png", "rect": [0, 0, 10, 10]}}})",
        "sprites.json", error))
        << error;
    handObject = Make("Hand");
    handObject->SetActive(false);
    grip = Make("Grip", handObject, {0, -1, 0});
    player = handObject->AddComponent<ClipPlayer>();
    auto* animation = handObject->AddComponent<AnimationBehaviour>();
    animation->Animations = {{"", Clip("Enter", 0.5f)}, {"", Clip("Leave", 0.5f)}};
    animation->_animation = player;
    renderer = handObject->AddComponent<SpriteRenderer>();
    hand = handObject->AddComponent<HandController>();
    hand->ItemPosition = &grip->GetTransform();
    hand->_animationBehaviour = animation;
    hand->_spriteRenderer = renderer;

    can = Make("Can");
    can->SetActive(false);
    can->AddComponent<SpriteRenderer>()->SetSpriteName("can");
    can->AddComponent<DragBehaviour>();
    can->AddComponent<MouseDownBehaviour>();
    auto* move = can->AddComponent<Move>();
    move->Speed = 5;
  }
  bool Playing(const std::string& clip) const { return player->IsPlaying(clip); }
  // Frames until the leave clip has started; the seconds that took.
  double UntilLeaving(double limit = 5) {
    // The limit keeps a hand that never leaves from hanging the test: the result is then about 5
    // seconds, which fails a comparison with 0.5.
    double start = Now();
    while (!Playing("Leave") && Now() - start < limit) Frame();
    return Now() - start;
  }

  GameObject* handObject = nullptr;
  GameObject* grip = nullptr;
  GameObject* can = nullptr;
  ClipPlayer* player = nullptr;
  SpriteRenderer* renderer = nullptr;
  HandController* hand = nullptr;
};

// Follows one hand through two deliveries and a return, since each step depends on the state left
// by the one before.
TEST_F(HandControllerTest, BringsToolsTheTwoWaysAndTakesThemBack) {
  // First tool: skin, item with auto-drop, then the hand's activation shows it.
  hand->SetSkin("glove");
  EXPECT_EQ(renderer->Sprite.Name(), "glove");
  GameObject* first = hand->SetItem(can, {0.5f, 0, 0}, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Parent(), handObject);
  EXPECT_TRUE(first->ActiveSelf());
  // The offset gives x = 0.5; the grip at y = -1 plus half the can's height of 0.8 gives y = -0.6.
  Vector3 gripped{0.5f, -1 + 0.4f, 0};
  EXPECT_EQ(hand->GripPosition(), gripped);
  EXPECT_EQ(first->GetTransform().Position(), gripped) << "stands on the grip point";
  handObject->SetActive(true);
  EXPECT_TRUE(hand->IsShowing());
  EXPECT_TRUE(Playing("Enter"));
  EXPECT_NEAR(UntilLeaving(), 0.5, 3 * Step) << "lets go when the enter clip ends";
  EXPECT_FALSE(hand->IsShowing());
  EXPECT_EQ(first->Parent(), nullptr) << "dropped to the top level";
  EXPECT_EQ(first->GetTransform().Position(), gripped);
  // Gives the half-second leave clip time to end before the next tool is brought.
  RunFor(1);

  // Later tool: the hand is active already, so Show() brings it.
  GameObject* second = hand->SetItem(can, {}, true);
  ASSERT_NE(second, nullptr);
  hand->Show();
  EXPECT_TRUE(Playing("Enter"));
  EXPECT_NEAR(UntilLeaving(), 0.5, 3 * Step);
  EXPECT_EQ(second->Parent(), nullptr);
  RunFor(1);

  // Take back: the current copy, destroyed after the hand has left with it.
  Counter inHand;
  inHand.Hook(hand->OnItemInHandEvent);
  Handle<GameObject> taken(second);
  second->GetTransform().SetPosition({3, 0, 0});  // where the child left it
  hand->ReturnItem(ReturnHandItemType::Destroy);
  EXPECT_TRUE(Playing("Enter"));
  // 0.95 s is just short of the one-second wait; the 0.1 s that follows brings the total to 1.05
  // s, just past it. The item must change parent between the two checks.
  RunFor(0.95);
  EXPECT_EQ(second->Parent(), nullptr) << "waits a second before it travels";
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  RunFor(0.1);
  EXPECT_EQ(second->Parent(), handObject);
  EXPECT_FALSE(second->GetComponent<DragBehaviour>()->Enabled());
  Frame();
  EXPECT_TRUE(GeneralSettings::IsBlockInput) << "its Move blocks input on the way";
  // Called only to wait for the item's arrival; the time it returns is of no interest here.
  UntilLeaving();
  EXPECT_EQ(second->GetTransform().Position(), hand->GripPosition());
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  // Counted from the start of the leave clip, the item must still exist at 0.95 s and be gone by
  // 1.05 s, with the event raised in the same gap.
  RunFor(0.95);
  EXPECT_TRUE(taken);
  EXPECT_EQ(inHand.calls, 0);
  RunFor(0.1);
  EXPECT_FALSE(taken);
  EXPECT_EQ(inHand.calls, 1);
  // A longer run shows that the event isn't raised a second time.
  RunFor(3);
  EXPECT_EQ(inHand.calls, 1);
  EXPECT_TRUE(first->ActiveSelf()) << "the first copy was not touched";
}

// `exists` and `active` describe the item once the return is over; `active` is compared only when
// the item still exists.
struct ReturnCase {
  const char* name;
  ReturnHandItemType type;
  bool exists, active;
};

TEST_F(HandControllerTest, ATakenBackItemIsDestroyedDeactivatedOrLeftAlone) {
  const ReturnCase cases[] = {
      {"Destroy", ReturnHandItemType::Destroy, false, false},
      {"Disable", ReturnHandItemType::Disable, true, false},
      {"Ignore", ReturnHandItemType::Ignore, true, true},
  };
  for (const ReturnCase& c : cases) {
    SCOPED_TRACE(c.name);
    handObject->SetActive(true);
    // This item is made by the test and passed to ReturnItem explicitly, so the hand takes back
    // something that it didn't hand out through SetItem.
    GameObject* item = Instantiate(*can, {3, 0, 0}, Quaternion());
    item->SetActive(true);
    Handle<GameObject> handle(item);
    Counter inHand;
    inHand.Hook(hand->OnItemInHandEvent);
    hand->ReturnItem(c.type, item);
    EXPECT_EQ(hand->ReturnType, c.type);
    // Long enough for the wait, the journey, the leave clip and the final delay together.
    RunFor(4);
    EXPECT_EQ(inHand.calls, 1);
    EXPECT_EQ(static_cast<bool>(handle), c.exists);
    if (handle) {
      EXPECT_EQ(item->ActiveSelf(), c.active);
      EXPECT_EQ(item->GetTransform().Position(), hand->GripPosition());
    }
    // Turns the hand off again, so that activating it in the next row starts a new showing.
    hand->ResetToDefault();
    EXPECT_FALSE(handObject->ActiveSelf());
    Frame();
  }
}

TEST_F(HandControllerTest, MovingDoneListenersChangedDuringTheArrivalStaySafe) {
  handObject->SetActive(true);
  GameObject* item = hand->SetItem(can, {}, false);
  ASSERT_NE(item, nullptr);
  // Does by hand what a drop would do: the copy goes to the top level and away from the grip, but
  // stays the hand's current item.
  item->SetParent(nullptr);
  item->GetTransform().SetPosition({3, 0, 0});
  Move* move = item->GetComponent<Move>();
  Counter inHand, other;
  inHand.Hook(hand->OnItemInHandEvent);
  hand->ReturnItem(ReturnHandItemType::Ignore);
  // Past the one-second wait, so the hand has already added its own listener to the Move; the
  // count of 2 below relies on this.
  RunFor(1.05);
  // A listener behind the hand's own, which clears the list while it runs.
  other.Hook(move->OnMoveDone);
  ASSERT_EQ(move->OnMoveDone.ListenerCount(), 2u);
  RunFor(4);
  EXPECT_EQ(other.calls, 1) << "the running list is a snapshot";
  EXPECT_EQ(move->OnMoveDone.ListenerCount(), 0u);
  EXPECT_EQ(inHand.calls, 1);
  EXPECT_EQ(item->Parent(), handObject) << "Ignore leaves it in the hand";
}

struct LeaveCase {
  const char* name;
  bool drag;
};

// The handlers are called directly with made-up event data, so no pointer position or hit test is
// involved.
TEST_F(HandControllerTest, WithoutAutoDropTheHandLeavesWhenTheCopyIsTappedOrDragged) {
  const LeaveCase cases[] = {{"tap", false}, {"drag", true}};
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* copy = hand->SetItem(can, {}, false);
    handObject->SetActive(true);
    // Four times the length of the enter clip, so a hand with auto-drop would have let go long
    // before.
    RunFor(2);
    EXPECT_TRUE(hand->IsShowing()) << "keeps the copy until the child takes it";
    EXPECT_EQ(copy->Parent(), handObject);
    PointerEventData data;
    data.PointerDrag = copy;
    if (c.drag) {
      copy->GetComponent<DragBehaviour>()->OnBeginDrag(data);
    } else {
      copy->GetComponent<MouseDownBehaviour>()->OnPointerClick(data);
    }
    EXPECT_FALSE(hand->IsShowing());
    EXPECT_TRUE(Playing("Leave"));
    // Clears the copy and turns the hand off, so the next row begins with an empty grip.
    hand->ResetToDefault();
    Frame();
  }
}

// After 0.3 s a restarted clip would be back near 0, so a time above 0.25 shows that it ran on.
// The second half checks Hide and the leave clip in the same way.
TEST_F(HandControllerTest, ShowingTwicePlaysTheEnterClipOnce) {
  handObject->SetActive(true);
  RunFor(0.3);
  hand->Show();
  EXPECT_TRUE(Playing("Enter"));
  EXPECT_GT(player->Time(), 0.25f) << "not restarted";
  hand->Hide();
  RunFor(0.3);
  hand->Hide();
  EXPECT_GT(player->Time(), 0.25f);
}

// The reset comes 0.2 s into the half-second enter clip, with two copies made by the hand and one
// child made by the test. Ownership decides what goes: being a child of the hand isn't enough to
// be destroyed.
TEST_F(HandControllerTest, AResetWithAnItemInTheGripClearsTheHand) {
  handObject->SetActive(true);
  GameObject* copy = hand->SetItem(can, {}, false);
  Handle<GameObject> copyHandle(copy);
  // Makes another copy from the template given to SetItem; after the reset the same call returns
  // null.
  GameObject* second = hand->SetNext();
  Handle<GameObject> secondHandle(second);
  GameObject* extra = Make("Leftover", handObject);
  Handle<GameObject> extraHandle(extra);
  Counter inHand;
  inHand.Hook(hand->OnItemInHandEvent);
  RunFor(0.2);
  hand->ResetToDefault();
  EXPECT_FALSE(hand->IsShowing());
  EXPECT_FALSE(handObject->ActiveSelf());
  EXPECT_FALSE(Playing("Leave")) << "hidden without a clip";
  EXPECT_EQ(hand->CurrentItem(), nullptr);
  EXPECT_EQ(hand->OnItemInHandEvent.ListenerCount(), 0u);
  // The handles are read after a frame, so the check doesn't require destruction to be immediate.
  Frame();
  EXPECT_FALSE(copyHandle);
  EXPECT_FALSE(secondHandle) << "every copy the hand made goes";
  EXPECT_TRUE(extraHandle) << "a child the hand did not make stays";
  EXPECT_EQ(extra->Parent(), handObject);
  EXPECT_EQ(grip->Parent(), handObject) << "the grip point stays";
  EXPECT_FALSE(grip->IsDestroyed());
  EXPECT_EQ(hand->SetNext(), nullptr) << "no template after a reset";
}

// Each return type is paired with both reset orders, because the hand and the item each have a
// reset that can move the item.
struct CarriedCase {
  const char* name;
  ReturnHandItemType type;
  bool itemResetFirst;  // the item's own Reset runs before the hand's
};

// A stand-in for the tomatoes' jar: a scene object of the mini-game (its own Reset, with no
// Parent named) that the hand takes back with Ignore or Disable and keeps in its grip. Whichever
// reset runs first, the hand's gives the jar back to its shelf, in its place among the shelf's
// children and at its design-time pose, while the copies the hand made still go.
TEST_F(HandControllerTest, AnObjectOfTheSceneTheHandCarriedGoesBackWhereItBelongs) {
  const CarriedCase cases[] = {
      {"Ignore, hand first", ReturnHandItemType::Ignore, false},
      {"Ignore, jar first", ReturnHandItemType::Ignore, true},
      {"Disable, hand first", ReturnHandItemType::Disable, false},
      {"Disable, jar first", ReturnHandItemType::Disable, true},
  };
  for (const CarriedCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* shelf = Make("Shelf", nullptr, {2, -0.5, 0});
    GameObject* jar = Make("Jar", shelf, {2.3f, -0.2f, 0});
    // With a second child on the shelf the sibling index means something: a jar merely added back
    // at the end would be at 1, not 0.
    Make("Lid", shelf, {2.6f, -0.2f, 0});
    auto* jarReset = jar->AddComponent<Reset>();
    jar->AddComponent<Move>()->Speed = 5;
    // Called while the jar still stands on its shelf at (2.3, -0.2), the place expected after the
    // resets.
    jarReset->UpdateTransform();
    Handle<GameObject> jarHandle(jar);

    handObject->SetActive(true);
    // The hand holds a copy of its own as well as the jar, so one reset has to destroy the one and
    // give back the other.
    Handle<GameObject> copy(hand->SetItem(can, {}, false));
    hand->ReturnItem(c.type, jar);
    RunFor(4);
    ASSERT_TRUE(jarHandle);
    EXPECT_EQ(jar->Parent(), handObject) << "kept in the grip";
    EXPECT_EQ(jar->GetTransform().Position(), hand->GripPosition());

    // Exactly one of the two conditional calls runs in each row, on either side of the hand's
    // reset.
    if (c.itemResetFirst) jarReset->ResetToDefault();
    hand->ResetToDefault();
    if (!c.itemResetFirst) jarReset->ResetToDefault();
    Frame();
    ASSERT_TRUE(jarHandle) << "a scene object is not the hand's to destroy";
    EXPECT_EQ(jar->Parent(), shelf);
    EXPECT_EQ(jar->SiblingIndex(), 0) << "back in its place among the shelf's children";
    const Vector3 at = jar->GetTransform().Position();
    EXPECT_NEAR(at.x, 2.3f, 1e-5f) << "its design-time place";
    EXPECT_NEAR(at.y, -0.2f, 1e-5f);
    EXPECT_FALSE(copy) << "the copy in the grip is the hand's own";
    // A listener left on the Move would let a later journey of the jar call back into the hand.
    EXPECT_EQ(jar->GetComponent<Move>()->OnMoveDone.ListenerCount(), 0u);

    // A later reset of the hand leaves the jar alone.
    hand->ResetToDefault();
    Frame();
    EXPECT_EQ(jar->Parent(), shelf);
    // Removes the shelf with its children, so the next row builds its own set.
    Destroy(shelf);
    Frame();
  }
}

// Covers a hand with no AnimationBehaviour: it reports the absence, yet showing, dropping,
// returning and resetting still work.
TEST_F(HandControllerTest, WithoutClipsTheHandStillComesAndGoes) {
  // Clears the reference held by the hand; the component itself stays on the object.
  hand->_animationBehaviour.Reset();
  testing::LogRecorder log;
  GameObject* copy = hand->SetItem(can, {}, true);
  handObject->SetActive(true);
  EXPECT_TRUE(log.HasLine("HandController requires a ref to AnimationBehaviour"));
  EXPECT_TRUE(hand->IsShowing());
  // With no enter clip to wait for, two frames are enough to show the hand, drop the copy and hide
  // again.
  Frames(2);
  EXPECT_FALSE(hand->IsShowing());
  EXPECT_EQ(copy->Parent(), nullptr);
  hand->ReturnItem(ReturnHandItemType::Destroy, nullptr);
  RunFor(0.1);
  // Falls 0.1 s into the one-second wait, so the reset meets a return that has not begun to
  // travel.
  hand->ResetToDefault();
  Frame();
  // After the reset there is no current item, so this call has nothing to fetch.
  hand->ReturnItem(ReturnHandItemType::Disable);
  RunFor(3);
  EXPECT_EQ(hand->ReturnType, ReturnHandItemType::Disable) << "recorded, nothing else";
}

}  // namespace
}  // namespace farm
