/*
 * Exercises three toolkit components by stepping frames by hand and looking at what they changed.
 * Clip playback is checked by index, with bad lists, without a player, and through the routine
 * that waits for a clip to finish. Progress triggers are driven by a real stage manager that is
 * advanced one step at a time. The progress bar is checked through the scale of its mask and the
 * position its slide leaves it at. Each section has its own fixture on top of EffectsTest, which
 * builds the objects before a test acts on them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EffectsFixture.h"
#include "framework/BaseSceneManager.h"
#include "platform/anim/ClipPlayer.h"
#include "toolkit/AnimationBehaviour.h"
#include "toolkit/AnimationCurveBehaviour.h"
#include "toolkit/OnProgressUpdate.h"
#include "toolkit/ProgressBarBehaviour.h"

namespace farm {
namespace {

using testing::Counter;
using testing::EffectsTest;
using testing::LogRecorder;

// Builds the clip in memory and puts it straight into the reference, so no asset file is involved.
ClipRef MakeClip(const std::string& name, float length) {
  auto clip = std::make_shared<AnimationClip>();
  clip->Name = name;
  clip->Length = length;
  ClipRef ref;
  ref.Asset = clip;
  return ref;
}

// --- AnimationBehaviour ---

// A component to start routines on.
class Caller : public Component {};

class AnimationBehaviourTest : public EffectsTest {
 protected:
  // Without a player, `_animation` stays unset, which is the state the missing-player test needs.
  AnimationBehaviour* MakeAnimated(std::vector<ClipRef> clips, bool withPlayer = true) {
    GameObject* g = Make("Hand");
    auto* a = g->AddComponent<AnimationBehaviour>();
    a->Animations = std::move(clips);
    if (withPlayer) a->_animation = g->AddComponent<ClipPlayer>();
    return a;
  }
};

TEST_F(AnimationBehaviourTest, TheFirstClipEntersTheLastLeavesAndANumberPicksAny) {
  AnimationBehaviour* a =
      MakeAnimated({MakeClip("enter", 1), MakeClip("wave", 1), MakeClip("leave", 1)});
  ClipPlayer* player = a->_animation.Get();
  a->PlayFirst();
  EXPECT_TRUE(player->IsPlaying("enter"));
  a->Play(1);
  EXPECT_TRUE(player->IsPlaying("wave"));
  a->PlayLast();
  EXPECT_TRUE(player->IsPlaying("leave"));
}

// One bad call: how many clips the list holds and which one is asked for. `index` is ignored when
// `last` is set.
struct BadListCase {
  const char* name;
  int clips;
  bool last;  // PlayLast instead of Play(index)
  int index;
};

class AnimationListTest : public AnimationBehaviourTest,
                          public ::testing::WithParamInterface<BadListCase> {};

// The object does have a player here, so the silence comes from the list check alone. The logged
// line ends with the name of the owner, "Hand".
TEST_P(AnimationListTest, AMissingOrShortClipListIsLoggedAndPlaysNothing) {
  std::vector<ClipRef> clips;
  for (int i = 0; i < GetParam().clips; ++i) clips.push_back(MakeClip("c" + std::to_string(i), 1));
  AnimationBehaviour* a = MakeAnimated(clips);
  LogRecorder log;
  if (GetParam().last) {
    a->PlayLast();
  } else {
    a->Play(GetParam().index);
  }
  EXPECT_TRUE(log.HasLine("Please set Animations in Hand"));
  EXPECT_FALSE(a->_animation->IsPlaying());
}

// With 2 clips the valid indexes are 0 and 1, so 2 is the first one past the end.
INSTANTIATE_TEST_SUITE_P(Lists, AnimationListTest,
                         ::testing::Values(BadListCase{"NoClipsPlayLast", 0, true, 0},
                                           BadListCase{"IndexPastTheEnd", 2, false, 2},
                                           BadListCase{"NegativeIndex", 2, false, -5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clip list is valid, so only the player is missing. The last check shows that none of the
// calls adds one on demand.
TEST_F(AnimationBehaviourTest, WithoutAPlayerNothingPlaysAndNothingBreaks) {
  AnimationBehaviour* a = MakeAnimated({MakeClip("enter", 1)}, false);
  a->PlayFirst();
  a->PlayLast();
  a->Play(0);
  Frame();
  EXPECT_EQ(a->Owner().GetComponent<ClipPlayer>(), nullptr);
}

TEST_F(AnimationBehaviourTest, CheckAnimationDoneWaitsForTheClipInOneRoutineThenTheDelay) {
  AnimationBehaviour* a = MakeAnimated({MakeClip("enter", 3)});
  Component* caller = Make("HandController")->AddComponent<Caller>();
  a->PlayFirst();
  int calls = 0;
  double calledAt = -1;
  // The callback time is measured from here, so frames run during setup do not count.
  const double start = Time::TimeSinceStart();
  caller->StartRoutine(a->CheckAnimationDone(
      [&] {
        ++calls;
        calledAt = Time::TimeSinceStart() - start;
      },
      0.5f));
  size_t most = 0;
  // Stops at the first callback; the cap of 300 frames ends the loop if none ever comes. The
  // highest routine count is kept, since a routine started anew in each frame would show up as
  // more than one.
  for (int i = 0; i < 300 && calls == 0; ++i) {
    Frame();
    most = std::max(most, caller->RoutineCount());
  }
  EXPECT_EQ(most, 1u) << "the wait is a loop, not a routine a frame";
  EXPECT_EQ(calls, 1);
  // 3 s of clip plus the 0.5 s delay, with three frames of slack.
  EXPECT_NEAR(calledAt, 3.5, 3.0 / 60);
  // Further frames show that the callback does not repeat and that the routine has ended.
  Frames(30);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(caller->RoutineCount(), 0u);
}

// --- OnProgressUpdate ---

class TwoStages : public BaseSceneManager {
 public:
  void OnStageChange(StageType) override {}
  void OnUpdateProgress(int, int) override {}
};

// Drives one trigger through the stages. A test calls MakeTrigger, then Start, then Steps; Start
// uses the manager that MakeTrigger sets.
class ProgressTriggerTest : public EffectsTest {
 protected:
  // A manager of two stages of five steps each, and a trigger, both woken together.
  OnProgressUpdate* MakeTrigger(StageType stage, int progress, float delay = 0) {
    GameObject* root = Make("Game");
    // Inactive while it is built, so neither component wakes before its fields are set. Start
    // activates the root.
    root->SetActive(false);
    manager = Make("Manager", root)->AddComponent<TwoStages>();
    manager->Stages = {{5, 0}, {5, 0}};
    manager->Rays = Make("Rays", root);
    auto* t = Make("Trigger", root)->AddComponent<OnProgressUpdate>();
    t->SceneManager = manager;
    t->Stage = stage;
    t->Progress = progress;
    t->Delay = delay;
    t->Vector = {1, 2, 3};
    // Both events are watched: `fired` counts the plain one and `vectors` keeps the values sent by
    // the other.
    fired.Hook(t->InvokeEvent);
    t->Vector3Event.AddListener([this](Vector3 v) { vectors.push_back(v); });
    trigger = t;
    return t;
  }
  void Start() {
    manager->Owner().Parent()->SetActive(true);
    Frames(61);  // Stage1 is announced 1 s after activation
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) manager->UpdateProgress();
  }
  TwoStages* manager = nullptr;
  OnProgressUpdate* trigger = nullptr;
  Counter fired;
  std::vector<Vector3> vectors;
};

// Five steps complete Stage1, and the start of Stage2 is itself progress 0, so the trigger fires
// without a step in its own stage.
TEST_F(ProgressTriggerTest, ProgressZeroFiresWhenItsStageBeginsWithTheVector) {
  MakeTrigger(StageType::Stage2, 0);
  Start();
  EXPECT_EQ(fired.calls, 0);
  Steps(5);
  EXPECT_EQ(manager->CurrentStageIndex(), 1);
  EXPECT_EQ(fired.calls, 1);
  EXPECT_EQ(vectors, (std::vector<Vector3>{{1, 2, 3}}));
}

TEST_F(ProgressTriggerTest, ACountFiresOnlyForItsOwnStage) {
  MakeTrigger(StageType::Stage2, 3);
  Start();
  Steps(3);
  EXPECT_EQ(fired.calls, 0) << "count 3 of Stage1";
  // Two steps finish Stage1 and two more bring Stage2 to count 2, one short of the trigger.
  Steps(2 + 2);
  EXPECT_EQ(fired.calls, 0);
  Steps(1);
  EXPECT_EQ(fired.calls, 1) << "count 3 of Stage2";
  // Count 4 must not fire it again: the count has to be equal, not just reached.
  Steps(1);
  EXPECT_EQ(fired.calls, 1);
}

// Half a second is 30 frames: nothing yet after 29, fired by 31. The vector event waits for the
// same delay.
TEST_F(ProgressTriggerTest, ADelayFiresThatMuchLater) {
  MakeTrigger(StageType::Stage1, 2, 0.5f);
  Start();
  Steps(2);
  EXPECT_EQ(fired.calls, 0);
  Frames(29);
  EXPECT_EQ(fired.calls, 0);
  Frames(2);
  EXPECT_EQ(fired.calls, 1);
  EXPECT_EQ(vectors.size(), 1u);
}

// The trigger is put in the list by hand before it wakes. Waking must notice that, or one step
// could fire it twice.
TEST_F(ProgressTriggerTest, ItRegistersOnceEvenWhenAlreadyListed) {
  OnProgressUpdate* t = MakeTrigger(StageType::Stage1, 1);
  manager->UpdateProgressList.Add(t);
  Start();
  EXPECT_EQ(manager->UpdateProgressList.Size(), 1u);
  EXPECT_EQ(manager->StageChangeList.Size(), 1u);
  Steps(1);
  EXPECT_EQ(fired.calls, 1);
}

// --- ProgressBarBehaviour ---

class ProgressBarTest : public EffectsTest {
 protected:
  // The mask starts at an uneven scale, so a change to y or z shows up as well as one to x. The
  // slide runs from y 6 (hidden) to y 4 (shown), which lets a test read the bar's state from its
  // height.
  ProgressBarTest() {
    GameObject* g = Make("ProgressBar");
    bar = g->AddComponent<ProgressBarBehaviour>();
    GameObject* mask = Make("Mask", g);
    mask->GetTransform().SetLocalScale({0.5f, 2, 3});
    bar->MaskTransform = &mask->GetTransform();
    slide = g->AddComponent<AnimationCurveBehaviour>();
    slide->Origin = {0, 6, 0};
    slide->Target = {0, 4, 0};
    slide->IsBlockInput = false;
    bar->AnimationCurveBehaviour = slide;
  }
  Vector3 Mask() const { return bar->MaskTransform->LocalScale(); }
  ProgressBarBehaviour* bar = nullptr;
  AnimationCurveBehaviour* slide = nullptr;
};

struct FractionCase {
  const char* name;
  float progress, shown;
};

class ProgressFractionTest : public ProgressBarTest,
                             public ::testing::WithParamInterface<FractionCase> {};

TEST_P(ProgressFractionTest, TheMasksLocalXScaleIsTheClampedFraction) {
  bar->SetProgress(GetParam().progress);
  EXPECT_FLOAT_EQ(Mask().x, GetParam().shown);
  EXPECT_FLOAT_EQ(Mask().y, 2);
  EXPECT_FLOAT_EQ(Mask().z, 3);
}

// Values outside 0 to 1 are clamped: 1.7 shows as 1, and -1 as 0.
INSTANTIATE_TEST_SUITE_P(Fractions, ProgressFractionTest,
                         ::testing::Values(FractionCase{"Part", 0.3f, 0.3f},
                                           FractionCase{"Full", 1, 1},
                                           FractionCase{"Over", 1.7f, 1},
                                           FractionCase{"Under", -1, 0},
                                           FractionCase{"Empty", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts from the reset state, so Show has to activate the object again before the slide can run.
TEST_F(ProgressBarTest, ShowSlidesInHideSlidesOutAndResetEmptiesAndHides) {
  bar->ResetToDefault();
  EXPECT_FLOAT_EQ(Mask().x, 0);
  EXPECT_FALSE(bar->Owner().ActiveSelf());

  bar->Show();
  EXPECT_TRUE(bar->Owner().ActiveSelf());
  EXPECT_FALSE(slide->IsRevert());
  // Long enough for the slide to finish, so the height is read at rest.
  Frames(70);
  EXPECT_NEAR(bar->GetTransform().Position().y, 4, 1e-4f);

  // Set before hiding, to show that Hide leaves the fill alone, unlike ResetToDefault.
  bar->SetProgress(0.6f);
  bar->Hide();
  EXPECT_TRUE(slide->IsRevert());
  Frames(70);
  EXPECT_NEAR(bar->GetTransform().Position().y, 6, 1e-4f);
  EXPECT_TRUE(bar->Owner().ActiveSelf()) << "hiding only slides";
  EXPECT_FLOAT_EQ(Mask().x, 0.6f);
}

}  // namespace
}  // namespace farm
