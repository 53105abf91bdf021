/*
 * Runs the animator frame by frame against controllers written as JSON and checks state, pose,
 * parameters and events after chosen frames. The fixture builds an object with a child, a probe
 * that records event calls and an animator playing kMole, so most tests share one small state
 * graph; a few replace it with a controller of their own. The frame counts rest on a step of an
 * eighth of a second, as eight frames finish a clip of one second. SetTrigger and SetBool only
 * store a value for the next Frame() to act on, while Play applies at once.
 */
#include <gtest/gtest.h>

#include "AnimFixture.h"
#include "platform/core/TypeRegistry.h"

namespace platform::animtest {

FARM_REGISTER_COMPONENT(AnimProbe);

namespace {

// Show (1 s) runs into Idle by exit time; any state goes to Hide on the trigger IsHide; Idle goes
// to Walk on the trigger Go or while IsWalk is set, and back when it is cleared.
const char* kMole = R"({
  "parameters": {"IsHide": "trigger", "Go": "trigger", "IsWalk": "bool",
                 "Happy": {"type": "bool", "default": true}},
  "default": "Show",
  "states": [
    {"name": "Show", "tag": "Showing",
     "clip": {"tracks": {"": {"position": {"y": [[0, 0], [1, 1]]}}}}},
    {"name": "Idle", "tag": "Idle", "loop": true,
     "clip": {"tracks": {"": {"rotation": [[0, 0], [1, 90]]}}}},
    {"name": "Hide", "tag": "Hide",
     "clip": {"tracks": {"": {"scale": [[0, 1], [0.5, 0]]},
                         "Dust": {"active": [[0, false], [0.25, true]]}},
              "events": [{"time": 0.25, "method": "Count", "arg": 7}]}},
    {"name": "Walk", "tag": "Walk"}
  ],
  "transitions": [
    {"from": "Show", "to": "Idle", "exitTime": 1},
    {"from": "any", "to": "Hide", "conditions": ["IsHide"]},
    {"from": "Idle", "to": "Walk", "conditions": ["Go"]},
    {"from": "Idle", "to": "Walk", "conditions": ["IsWalk"]},
    {"from": "Walk", "to": "Idle", "conditions": ["!IsWalk"]}
  ]
})";

class animator : public AnimTest {
 protected:
  // Dust is switched off before the controller is set, and the tests rely on inactive being its
  // default, which shows again when a state has no key for it.
  animator() {
    mole = Make("Mole");
    dust = Make("Dust", mole);
    dust->SetActive(false);
    probe = mole->AddComponent<AnimProbe>();
    anim = mole->AddComponent<Animator>();
    anim->SetController(Controller(kMole));
  }
  Vector3 Pos() const { return mole->GetTransform().LocalPosition(); }
  float ScaleX() const { return mole->GetTransform().LocalScale().x; }
  float Angle() const { return mole->GetTransform().LocalEulerAngles().z; }

  GameObject* mole = nullptr;
  GameObject* dust = nullptr;
  AnimProbe* probe = nullptr;
  Animator* anim = nullptr;
};

TEST_F(animator, StartsInTheDefaultStateAndShowsItsFirstPose) {
  EXPECT_EQ(anim->CurrentStateName(), "Show");
  EXPECT_TRUE(anim->IsTag("Showing"));
  EXPECT_FLOAT_EQ(Pos().y, 0);
  Frames(2);
  EXPECT_FLOAT_EQ(Pos().y, 0.25f);
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.25f);
}

TEST_F(animator, PlayAppliesBeforeItReturns) {
  // The third argument is a share of the run, not seconds. Hide's clip ends at 0.5 s, so 0.5 means
  // 0.25 s, where the scale is half-way from 1 to 0.
  anim->Play("Hide", 0, 0.5f);
  EXPECT_TRUE(anim->IsTag("Hide"));
  EXPECT_EQ(anim->CurrentStateName(), "Hide");
  EXPECT_FLOAT_EQ(ScaleX(), 0.5f) << "the pose at a quarter second";
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.5f);
  anim->Play("Show");
  EXPECT_TRUE(anim->IsTag("Showing"));
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0);
}

TEST_F(animator, PlayOfAnUnknownStateWarnsAndChangesNothing) {
  LogRecorder log;
  anim->Play("Dance");
  EXPECT_TRUE(log.Has("has no state 'Dance'", LogLevel::Warning));
  EXPECT_EQ(anim->CurrentStateName(), "Show");
  anim->Play("Idle", 3);
  EXPECT_TRUE(log.Has("has no layer 3", LogLevel::Warning));
}

TEST_F(animator, ExitTimeLeadsOnWhenTheRunIsDone) {
  // Seven frames reach 0.875 of the run, just short of the exit time 1; the eighth reaches it, and
  // the change happens in that same frame.
  Frames(7);
  EXPECT_EQ(anim->CurrentStateName(), "Show");
  Frame();
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  EXPECT_FLOAT_EQ(Pos().y, 0) << "a channel the new state leaves alone is back at its default";
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0);
}

TEST_F(animator, ATriggerStaysSetUntilATransitionTestsIt) {
  anim->SetTrigger("Go");
  Frames(4);
  EXPECT_EQ(anim->CurrentStateName(), "Show") << "no transition out of Show tests Go";
  EXPECT_TRUE(anim->IsTriggerSet("Go"));
  Frames(4);
  // Show ends on the eighth frame with Go still set. The trigger is tested in the next frame,
  // which begins in Idle, so Walk follows one frame later.
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  Frame();
  // Looked at right away, since Walk leads back to Idle as long as IsWalk is not set.
  EXPECT_EQ(anim->CurrentStateName(), "Walk");
  EXPECT_FALSE(anim->IsTriggerSet("Go")) << "consumed by the transition that fired";
}

TEST_F(animator, ResetTriggerClearsItBeforeUse) {
  anim->Play("Idle");
  anim->SetTrigger("Go");
  anim->ResetTrigger("Go");
  Frames(3);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

TEST_F(animator, ABoolHoldsItsTransitionBothWays) {
  anim->Play("Idle");
  anim->SetBool("IsWalk", true);
  EXPECT_TRUE(anim->GetBool("IsWalk"));
  Frame();
  EXPECT_TRUE(anim->IsTag("Walk"));
  Frames(3);
  EXPECT_TRUE(anim->IsTag("Walk")) << "a bool is not consumed";
  anim->SetBool("IsWalk", false);
  Frame();
  EXPECT_TRUE(anim->IsTag("Idle"));
}

TEST_F(animator, AZeroLengthTransitionIsDoneInTheFrameOfItsTrigger) {
  // The transition to Hide names no duration, so it takes no time and there is no blend to be in.
  anim->SetTrigger("IsHide");
  EXPECT_TRUE(anim->IsTag("Showing")) << "the animator moves in the animation phase";
  Frame();
  EXPECT_TRUE(anim->IsTag("Hide"));
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0);
  EXPECT_FLOAT_EQ(ScaleX(), 1) << "the destination's first pose is shown that frame";
  EXPECT_FLOAT_EQ(Pos().y, 0) << "and the source's channels are back at their defaults";
}

// Sets a trigger and, one frame later, reads the tag, as the game's watches do.
class AnimTagWatch : public Component {
 public:
  Handle<Animator> Target;
  std::vector<std::string> Seen;
  // Both strings are taken by value so that they live in the coroutine across its waits. The
  // routine sets the trigger before that frame's animation phase, so the first reading still sees
  // the old state and the reading one frame later the new one.
  Routine TriggerAndWatch(std::string trigger, std::string tag) {
    co_await NextFrame;  // inside a frame's routine phase from here on
    Target->SetTrigger(trigger);
    Seen.push_back(Target->IsTag(tag) ? "at once" : "not at once");
    co_await NextFrame;
    Seen.push_back(Target->IsTag(tag) ? "next frame" : "not next frame");
  }
};

TEST_F(animator, AWatchOneFrameAfterSetTriggerSeesTheDestination) {
  auto* watch = Make("Watch")->AddComponent<AnimTagWatch>();
  watch->Target = anim;
  Frame();
  watch->StartRoutine(watch->TriggerAndWatch("IsHide", "Hide"));
  Frames(2);
  EXPECT_EQ(watch->Seen, (std::vector<std::string>{"not at once", "next frame"}));
}

TEST_F(animator, ACrossFadeMakesTheDestinationCurrentAtOnceAndBlendsThePose) {
  // Both clips hold x still, A at 0 and B at 8, so a change in x shows the blend weight alone.
  auto fading = Controller(R"({
    "parameters": {"Go": "trigger"},
    "states": [
      {"name": "A", "clip": {"tracks": {"": {"position": {"x": [[0, 0], [1, 0]]}}}}},
      {"name": "B", "tag": "B", "clip": {"tracks": {"": {"position": {"x": [[0, 8], [1, 8]]}}}}}
    ],
    "transitions": [{"from": "A", "to": "B", "conditions": ["Go"], "duration": 0.5}]
  })");
  anim->SetController(fading);
  anim->SetTrigger("Go");
  Frame();
  EXPECT_TRUE(anim->IsTag("B"));
  EXPECT_TRUE(anim->IsInTransition());
  EXPECT_FLOAT_EQ(Pos().x, 0);
  Frame();
  // The fade lasts 0.5 s, or four frames. The frame that starts it shows weight 0, the next 0.125
  // / 0.5 = 0.25, hence 8 * 0.25 = 2, and the fifth reaches 1 and ends it.
  EXPECT_FLOAT_EQ(Pos().x, 2);
  Frames(3);
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_FLOAT_EQ(Pos().x, 8);
}

struct ExitCase {
  const char* name;
  bool loop;
  float exitTime;
  int boolFromFrame;  // frame (1-based) from which IsWalk is set; 0 = before the first
  int transitionFrame;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to a fixture that is a Test already; TestWithParam would bring in a second
// Test base.
class animatorExitTime : public AnimTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(animatorExitTime, FiresWhenTheExitTimeAndConditionsAgree) {
  const ExitCase& c = GetParam();
  std::string text = R"({"parameters": {"IsWalk": "bool"},
    "states": [{"name": "Run", "loop": )" +
                     std::string(c.loop ? "true" : "false") +
                     R"(, "clip": {"length": 1}}, {"name": "Done", "tag": "Done"}],
    "transitions": [{"from": "Run", "to": "Done", "conditions": ["IsWalk"], "exitTime": )" +
                     std::to_string(c.exitTime) + "}]}";
  Animator* a = Make("Runner")->AddComponent<Animator>();
  a->SetController(Controller(text));
  int fired = 0;
  // The bool is set before Frame(), so the same frame can already act on it. A transition that
  // does not come within 24 frames leaves fired at 0, which matches no case.
  for (int frame = 1; frame <= 24 && !fired; ++frame) {
    if (frame == c.boolFromFrame || (frame == 1 && c.boolFromFrame == 0)) {
      a->SetBool("IsWalk", true);
    }
    Frame();
    if (a->IsTag("Done")) fired = frame;
  }
  EXPECT_EQ(fired, c.transitionFrame);
}

// With eight frames to a run, exit time 0.5 is passed on frame 4 and, when looping, again on 12. A
// bool set on frame 6 therefore waits for 12 in a looping state, while without a loop the time
// stays passed and a bool set on frame 10 fires at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, animatorExitTime,
    ::testing::Values(ExitCase{"at the end of a run", false, 1, 0, 8},
                      ExitCase{"half-way", false, 0.5f, 0, 4},
                      ExitCase{"a late condition still fires after the exit time once", false, 0.5f,
                               10, 10},
                      ExitCase{"a looping state waits for its next pass", true, 0.5f, 6, 12},
                      ExitCase{"a looping state passes on time", true, 0.5f, 0, 4},
                      ExitCase{"an exit time after several runs", true, 2, 0, 16}));

TEST_F(animator, SpeedZeroPausesAndOneResumes) {
  Frames(2);
  anim->Speed = 0;
  Frames(10);
  EXPECT_FLOAT_EQ(Pos().y, 0.25f);
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.25f);
  EXPECT_EQ(anim->CurrentStateName(), "Show") << "no exit time passes while paused";
  anim->Speed = 1;
  Frame();
  EXPECT_FLOAT_EQ(Pos().y, 0.375f);
}

TEST_F(animator, SpeedZeroFiresNoEvents) {
  anim->Play("Hide");
  anim->Speed = 0;
  Frames(6);
  EXPECT_TRUE(probe->Calls.empty());
  anim->Speed = 1;
  // The clip is still at its start, and the event at 0.25 s is two frames away.
  Frames(2);
  EXPECT_EQ(probe->Calls, (std::vector<std::string>{"Count 7"}));
}

TEST_F(animator, ClipEventsCallTheObjectsMethodsAndActivationKeysSwitchChildren) {
  anim->Play("Hide");
  Frame();
  EXPECT_TRUE(probe->Calls.empty());
  EXPECT_FALSE(dust->ActiveSelf());
  Frame();
  EXPECT_EQ(probe->Calls, (std::vector<std::string>{"Count 7"}));
  EXPECT_TRUE(dust->ActiveSelf());
  // Walk has no clip, so what Hide animated falls back to its default within the call, without a
  // frame.
  anim->Play("Walk");
  EXPECT_FALSE(dust->ActiveSelf()) << "a state that leaves it alone shows its default";
  EXPECT_FLOAT_EQ(ScaleX(), 1);
}

TEST_F(animator, DeactivatingResetsStateAndParameters) {
  anim->Play("Idle");
  anim->SetBool("IsWalk", true);
  // Happy is the one parameter declared true, so setting it to false shows that the reset restores
  // declared values and does not merely clear them.
  anim->SetBool("Happy", false);
  anim->SetTrigger("IsHide");
  // IsHide and IsWalk both have a transition out of Idle ready; the one to Hide is taken.
  Frame();
  ASSERT_TRUE(anim->IsTag("Hide"));
  anim->SetTrigger("Go");
  // The reset shows while the object is still inactive; switching it on again starts Show from 0.
  mole->SetActive(false);
  EXPECT_EQ(anim->CurrentStateName(), "Show");
  EXPECT_FALSE(anim->GetBool("IsWalk"));
  EXPECT_TRUE(anim->GetBool("Happy")) << "back to its declared default";
  EXPECT_FALSE(anim->IsTriggerSet("Go"));
  mole->SetActive(true);
  EXPECT_TRUE(anim->IsTag("Showing"));
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0);
  EXPECT_FLOAT_EQ(ScaleX(), 1);
  Frame();
  EXPECT_FLOAT_EQ(Pos().y, 0.125f);
}

TEST_F(animator, DisablingFreezesThePose) {
  Frames(4);
  // Unlike switching the object off, disabling the component keeps state and time, here 0.5 s into
  // Show.
  anim->SetEnabled(false);
  Frames(8);
  EXPECT_FLOAT_EQ(Pos().y, 0.5f);
  EXPECT_EQ(anim->CurrentStateName(), "Show");
  anim->SetEnabled(true);
  Frame();
  EXPECT_FLOAT_EQ(Pos().y, 0.625f) << "it goes on where it stopped";
}

struct IgnoredCase {
  const char* name;
  void (*stop)(GameObject& mole, Animator& a);
  void (*restart)(GameObject& mole, Animator& a);
};
void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.name; }

class animatorIgnored : public animator, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(animatorIgnored, ParametersSetMeanwhileAreIgnoredSilently) {
  const IgnoredCase& c = GetParam();
  // Starts in Idle because both parameters set below would lead out of it, IsWalk to Walk and
  // IsHide to Hide.
  anim->Play("Idle");
  c.stop(*mole, *anim);
  // Recording starts after the stop, so the count covers just the three calls below. The third
  // would warn on a running animator, as its name is not declared.
  LogRecorder log;
  anim->SetBool("IsWalk", true);
  anim->SetTrigger("IsHide");
  anim->SetTrigger("NoSuchTrigger");
  EXPECT_EQ(log.Find("", LogLevel::Warning).size(), 0u);
  c.restart(*mole, *anim);
  Frame();
  EXPECT_FALSE(anim->GetBool("IsWalk"));
  EXPECT_FALSE(anim->IsTag("Hide"));
  EXPECT_FALSE(anim->IsTag("Walk"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, animatorIgnored,
    ::testing::Values(IgnoredCase{"component disabled",
                                  [](GameObject&, Animator& a) { a.SetEnabled(false); },
                                  [](GameObject&, Animator& a) { a.SetEnabled(true); }},
                      IgnoredCase{"object inactive",
                                  [](GameObject& m, Animator&) { m.SetActive(false); },
                                  [](GameObject& m, Animator&) { m.SetActive(true); }},
                      IgnoredCase{"parent inactive",
                                  [](GameObject& m, Animator&) {
                                    m.SetParent(m.GetScene()->CreateObject("Holder"));
                                    m.Parent()->SetActive(false);
                                  },
                                  [](GameObject& m, Animator&) { m.Parent()->SetActive(true); }}));

TEST_F(animator, UnknownParametersWarnOnceSet) {
  LogRecorder log;
  anim->SetBool("Jump", true);
  EXPECT_TRUE(log.Has("no bool parameter 'Jump'", LogLevel::Warning));
  // The kind counts too: IsWalk is declared, but as a bool.
  anim->SetTrigger("IsWalk");
  EXPECT_TRUE(log.Has("no trigger parameter 'IsWalk'", LogLevel::Warning));
  EXPECT_FALSE(anim->GetBool("Go"));
}

TEST_F(animator, PlayOnAnInactiveObjectIsIgnoredWithAWarning) {
  mole->SetActive(false);
  LogRecorder log;
  anim->Play("Walk");
  EXPECT_TRUE(log.Has("is inactive", LogLevel::Warning));
  mole->SetActive(true);
  EXPECT_EQ(anim->CurrentStateName(), "Show");
}

TEST_F(animator, EventListsReachTheAnimatorsMethods) {
  const TypeInfo* type = TypeRegistry::Instance().Find("Animator");
  ASSERT_TRUE(type);
  // The methods are found by name and called with one argument, so a bool is set through a pair of
  // them, one for true and one for false.
  type->FindMethod("Play")->invoke(*anim, std::string("Idle"));
  EXPECT_TRUE(anim->IsTag("Idle"));
  type->FindMethod("SetBoolTrue")->invoke(*anim, std::string("IsWalk"));
  EXPECT_TRUE(anim->GetBool("IsWalk"));
  type->FindMethod("SetBoolFalse")->invoke(*anim, std::string("IsWalk"));
  EXPECT_FALSE(anim->GetBool("IsWalk"));
  type->FindMethod("SetTrigger")->invoke(*anim, std::string("IsHide"));
  EXPECT_TRUE(anim->IsTriggerSet("IsHide"));
  type->FindMethod("ResetTrigger")->invoke(*anim, std::string("IsHide"));
  EXPECT_FALSE(anim->IsTriggerSet("IsHide"));
  type->FindMethod("SetSpeed")->invoke(*anim, 0.5f);
  EXPECT_FLOAT_EQ(anim->Speed, 0.5f);
}

TEST_F(animator, ALaterLayerOverridesOnlyWhatItsClipsAnimate) {
  // Both layers move the same object. Body drives y and Face drives x, so after two frames y
  // follows Body at 0.25 while x stands at Shut's single key, 5.
  anim->SetController(Controller(R"({"parameters": {"Blink": "trigger"}, "layers": [
    {"name": "Body", "states": [{"name": "Bob", "loop": true,
      "clip": {"tracks": {"": {"position": {"y": [[0, 0], [1, 1]]}}}}}]},
    {"name": "Face", "states": [
      {"name": "Open"},
      {"name": "Shut", "tag": "Shut", "clip": {"tracks": {"": {"position": {"x": [[0, 5]]}}}}}],
     "transitions": [{"from": "any", "to": "Shut", "conditions": ["Blink"]}]}]})"));
  ASSERT_EQ(anim->LayerCount(), 2);
  anim->SetTrigger("Blink");
  Frames(2);
  EXPECT_TRUE(anim->IsTag("Shut", 1));
  EXPECT_TRUE(anim->IsState("Bob", 0));
  EXPECT_FLOAT_EQ(Pos().x, 5);
  EXPECT_FLOAT_EQ(Pos().y, 0.25f);
}

TEST_F(animator, AControllerPutIntoTheFieldStartsFresh) {
  anim->Play("Hide");
  // Written straight to the field, not through SetController, and the next query already answers
  // from the new controller without a frame.
  anim->Controller.Asset = Controller(R"({"states": [{"name": "Other", "tag": "Other",
      "clip": {"tracks": {"": {"position": {"x": [[0, 0], [1, 1]]}}}}}]})");
  EXPECT_TRUE(anim->IsTag("Other"));
  Frames(2);
  EXPECT_FLOAT_EQ(Pos().x, 0.25f);
}

TEST_F(animator, CopiesStartFreshFromTheSameController) {
  anim->Play("Idle");
  GameObject* copy = scene().Instantiate(*mole);
  Animator* other = copy->GetComponent<Animator>();
  // The copy shares the controller but not the current state, which was Idle in the source.
  EXPECT_EQ(other->GetController(), anim->GetController());
  EXPECT_EQ(other->CurrentStateName(), "Show");
}

}  // namespace
}  // namespace platform::animtest
