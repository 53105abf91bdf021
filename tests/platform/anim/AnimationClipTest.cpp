/*
 * Tests animation clips from parsing to playback. Tables of cases check the parser's errors and
 * the default clip length. A fixture with a hand, its child and a ClipPlayer then plays clips
 * frame by frame and compares positions, sprites and activation with values worked out from the
 * 1/8 s step. Events are checked through the calls an AnimProbe on the same object records. Play
 * shows the first pose at once, while time moves on and events fire only when frames run.
 */
#include <gtest/gtest.h>

#include "AnimFixture.h"

namespace platform::animtest {
namespace {

struct ClipErrorCase {
  const char* name;
  const char* json;
  const char* pointer;
  // Part of the expected message, not all of it.
  const char* reason;
};
void PrintTo(const ClipErrorCase& c, std::ostream* os) { *os << c.name; }

// The AnimTest base matters even though nothing is played: its manifest decides which sprites and
// sequences are known.
class animClipErrors : public AnimTest, public ::testing::WithParamInterface<ClipErrorCase> {};

// Only the first error is looked at, so a case should hold a single fault or have the expected one
// reported first.
TEST_P(animClipErrors, NameTheFilePlaceAndReason) {
  const ClipErrorCase& c = GetParam();
  std::vector<LoadError> errors;
  // The case text must be valid JSON, as a syntax error would throw here instead of landing in the
  // error list.
  auto clip = ParseClip(json::parse(c.json), "anim/x.json", "", "x", errors);
  EXPECT_FALSE(clip);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].file, "anim/x.json");
  EXPECT_EQ(errors[0].pointer, c.pointer);
  EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].reason;
}

// Pointers follow the JSON Pointer rules: the empty track name gives "//", and the slash in
// "Arm/Hand" is escaped as "~1". For the curve [[0, 0], [0, 1]] the second key's time does not
// come after the first, hence "/x/1/0": key 1, element 0. Color's "a" and "alpha" drive the same
// value, so having both is an error. The misspelt "lenght" is intended and must stay, since it is
// the unknown key under test.
INSTANTIATE_TEST_SUITE_P(
    Cases, animClipErrors,
    ::testing::Values(
        ClipErrorCase{"missing sprite sequence",
                      R"({"tracks": {"Body": {"sprite": {"sequence": "test/run", "fps": 8}}}})",
                      "/tracks/Body/sprite/sequence", "unknown sprite sequence 'test/run'"},
        ClipErrorCase{"missing sprite",
                      R"({"tracks": {"": {"sprite": {"frames": ["test/still", "test/no"],
                          "fps": 4}}}})",
                      "/tracks//sprite/frames/1", "unknown sprite 'test/no'"},
        ClipErrorCase{"missing sprite in timed frames",
                      R"({"tracks": {"": {"sprite": {"frames": [[0, "test/no"]]}}}})",
                      "/tracks//sprite/frames/0/1", "unknown sprite 'test/no'"},
        ClipErrorCase{"sequence without fps",
                      R"({"tracks": {"": {"sprite": {"sequence": "test/walk"}}}})",
                      "/tracks//sprite", "needs \"fps\""},
        ClipErrorCase{"bad curve", R"({"tracks": {"": {"position": {"x": [[0, 0], [0, 1]]}}}})",
                      "/tracks//position/x/1/0", "must increase"},
        ClipErrorCase{"curve key before 0", R"({"tracks": {"": {"rotation": [[-1, 0], [1, 5]]}}})",
                      "/tracks//rotation", "negative"},
        ClipErrorCase{"child path escaped", R"({"tracks": {"Arm/Hand": {"scale": "big"}}})",
                      "/tracks/Arm~1Hand/scale", "expected a curve"},
        ClipErrorCase{"unknown channel", R"({"tracks": {"Arm": {"colour": {"r": 1}}}})",
                      "/tracks/Arm/colour", "unknown key"},
        ClipErrorCase{"alpha twice", R"({"tracks": {"": {"color": {"a": 1}, "alpha": 0}}})",
                      "/tracks//alpha", "animated twice"},
        ClipErrorCase{"activation of the animated object itself",
                      R"({"tracks": {"": {"active": [[0, true]]}}})", "/tracks//active",
                      "child objects"},
        ClipErrorCase{"activation key not a bool", R"({"tracks": {"Kid": {"active": [[0, 1]]}}})",
                      "/tracks/Kid/active/0", "[time, true|false]"},
        ClipErrorCase{"event past the length",
                      R"({"length": 1, "events": [{"time": 2, "method": "Hit"}]})", "/length",
                      "past the clip's length"},
        ClipErrorCase{"event without method", R"({"events": [{"time": 0}]})", "/events/0/method",
                      "method name"},
        ClipErrorCase{"negative length", R"({"length": -1})", "/length", "0 or more"},
        ClipErrorCase{"unknown clip key", R"({"lenght": 1})", "/lenght", "unknown key"}));

struct LengthCase {
  const char* name;
  const char* json;
  // In seconds.
  float length;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class animClipLength : public AnimTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(animClipLength, DefaultsToTheLastThingThatHappens) {
  EXPECT_FLOAT_EQ(Clip(GetParam().json)->Length, GetParam().length);
}

// Four sprites at 8 fps last 4 / 8 = 0.5 s, so the last one gets its full time too. For curves and
// events it is the time of the last key or event: 2 and 3. A given length of 5 wins over a key at
// 0, and a clip with nothing in it has length 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, animClipLength,
    ::testing::Values(
        LengthCase{"sequence frames at fps",
                   R"({"tracks": {"": {"sprite": {"sequence": "test/walk", "fps": 8}}}})", 0.5f},
        LengthCase{"last curve key", R"({"tracks": {"": {"position": {"y": [[0, 0], [2, 1]]}}}})",
                   2},
        LengthCase{"last event", R"({"events": [{"time": 3, "method": "Hit"}]})", 3},
        LengthCase{"given length wins", R"({"length": 5, "tracks": {"": {"alpha": [[0, 1]]}}})", 5},
        LengthCase{"nothing", R"({})", 0}));

// A player on "Hand" with the enter and leave clips of a hand, and a child "Sparkle".
class animClipPlayer : public AnimTest {
 protected:
  // The sprite starts as "test/still", which neither clip uses, so a changed name proves that the
  // clip wrote it. "enter" moves x from 4 to 0 in 0.5 s, one unit per frame: 4, 3, 2, 1, 0. Most
  // of the positions expected below come from that row.
  animClipPlayer() {
    hand = Make("Hand");
    sparkle = Make("Sparkle", hand);
    sparkle->SetActive(false);
    renderer = hand->AddComponent<SpriteRenderer>();
    renderer->Sprite = SpriteRef("test/still");
    probe = hand->AddComponent<AnimProbe>();
    player = hand->AddComponent<ClipPlayer>();
    player->AddClip(Clip(R"({"tracks": {"": {"position": {"x": [[0, 4], [0.5, 0]]},
        "sprite": {"frames": [[0, "test/walk_01"], [0.25, "test/walk_02"]]}},
        "Sparkle": {"active": [[0, false], [0.25, true]]}}})",
                         "enter"));
    // Order counts: PlayFirst takes the clip added first and PlayLast the one added last. This
    // clip has no sprite track, which a test below relies on, and lasts two frames.
    player->AddClip(Clip(R"({"tracks": {"": {"position": {"x": [[0, 0], [0.25, 4]]},
        "alpha": [[0, 1], [0.25, 0]]}}})",
                         "leave"));
  }
  float X() const { return hand->GetTransform().LocalPosition().x; }

  GameObject* hand = nullptr;
  GameObject* sparkle = nullptr;
  SpriteRenderer* renderer = nullptr;
  AnimProbe* probe = nullptr;
  ClipPlayer* player = nullptr;
};

TEST_F(animClipPlayer, PlaysTheFirstClipThenTheLastAndReportsPlaying) {
  EXPECT_FALSE(player->IsPlaying());
  ASSERT_TRUE(player->PlayFirst());
  EXPECT_TRUE(player->IsPlaying("enter"));
  EXPECT_FLOAT_EQ(X(), 4) << "the first pose shows at once";
  EXPECT_EQ(renderer->Sprite.Name(), "test/walk_01");
  // At 3 x 0.125 = 0.375 s x is 4 - 8 x 0.375 = 1, and the sprite key at 0.25 s has been passed.
  Frames(3);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_FLOAT_EQ(X(), 1);
  EXPECT_EQ(renderer->Sprite.Name(), "test/walk_02");
  // The fourth frame reaches 0.5 s, exactly the clip's length.
  Frame();
  EXPECT_FALSE(player->IsPlaying()) << "a clip that does not loop ends at its length";
  EXPECT_FLOAT_EQ(X(), 0);
  Frames(2);
  EXPECT_FLOAT_EQ(X(), 0) << "the last pose stays";

  ASSERT_TRUE(player->PlayLast());
  EXPECT_EQ(player->CurrentClip(), "leave");
  Frames(2);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FLOAT_EQ(X(), 4);
  EXPECT_FLOAT_EQ(renderer->Color.a, 0);
  EXPECT_EQ(renderer->Sprite.Name(), "test/walk_02") << "the leave clip leaves the sprite alone";
}

// At 8 fps a sprite lasts 0.125 s, the same as a frame, so each step shows the next one. The
// fourth step reaches the length of 0.5 s and is back at the first sprite.
TEST_F(animClipPlayer, ALoopingSequenceStepsThroughItsFramesAndWraps) {
  player->AddClip(
      Clip(R"({"loop": true, "tracks": {"": {"sprite": {"sequence": "test/walk", "fps": 8}}}})",
           "walk"));
  player->Play("walk");
  // Starts with the pose that Play has already shown before a frame runs.
  std::vector<std::string> seen{renderer->Sprite.Name()};
  for (int i = 0; i < 5; ++i) {
    Frame();
    seen.push_back(renderer->Sprite.Name());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"test/walk_01", "test/walk_02", "test/walk_03",
                                            "test/walk_04", "test/walk_01", "test/walk_02"}));
  EXPECT_TRUE(player->IsPlaying());
}

// The key that switches the child on lies at 0.25 s. After one frame (0.125 s) it is still off;
// after two the time equals the key's, and that is enough to apply it.
TEST_F(animClipPlayer, ActivationKeysSwitchChildObjects) {
  player->Play("enter");
  EXPECT_FALSE(sparkle->ActiveSelf());
  Frame();
  EXPECT_FALSE(sparkle->ActiveSelf());
  Frame();
  EXPECT_TRUE(sparkle->ActiveInHierarchy());
}

// "enter" has a curve for x only. It replaces the x set here, while y and z must keep their
// values.
TEST_F(animClipPlayer, ChannelsTheClipDoesNotAnimateAreLeftAlone) {
  hand->GetTransform().SetLocalPosition({0, 2, 3});
  player->Play("enter");
  Frames(2);
  EXPECT_FLOAT_EQ(hand->GetTransform().LocalPosition().y, 2);
  EXPECT_FLOAT_EQ(hand->GetTransform().LocalPosition().z, 3);
}

TEST_F(animClipPlayer, UnknownClipsAreLoggedAndPlayNothing) {
  LogRecorder log;
  EXPECT_FALSE(player->Play("wave"));
  EXPECT_TRUE(log.Has("no clip 'wave'", LogLevel::Warning));
  // The fixture added two clips, at indices 0 and 1, so 2 is the first index out of range.
  EXPECT_FALSE(player->PlayIndex(2));
  EXPECT_FALSE(player->IsPlaying());
  ClipPlayer* empty = Make("Empty")->AddComponent<ClipPlayer>();
  EXPECT_FALSE(empty->PlayLast());
}

// Stop leaves x at 2, where two frames had brought it. Playing again starts from the beginning:
// one frame later x is 3, not 1. Deactivating the object ends the clip for good, so x stays at 3
// even after the object is active again.
TEST_F(animClipPlayer, StopKeepsThePoseAndDeactivationStops) {
  player->Play("enter");
  Frames(2);
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
  Frames(2);
  EXPECT_FLOAT_EQ(X(), 2);

  player->Play("enter");
  Frame();
  hand->SetActive(false);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FALSE(player->Play("enter")) << "an inactive player plays nothing";
  hand->SetActive(true);
  Frames(2);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FLOAT_EQ(X(), 3);
}

// Unlike deactivation, disabling keeps the place in the clip. The four disabled frames would have
// been enough to finish it, yet x is still 3, and one more enabled frame brings it to 2.
TEST_F(animClipPlayer, DisablingPausesUntilEnabledAgain) {
  player->Play("enter");
  Frame();
  player->SetEnabled(false);
  Frames(4);
  EXPECT_FLOAT_EQ(X(), 3);
  player->SetEnabled(true);
  Frame();
  EXPECT_FLOAT_EQ(X(), 2);
  EXPECT_TRUE(player->IsPlaying());
}

// Waits for the player like the hand does before it lets go of its item.
class AnimClipWaiter : public Component {
 public:
  Handle<ClipPlayer> Player;
  // Stays -1 until the routine has seen the clip end.
  int DoneAtFrame = -1;
  // Looks at the player once per frame, starting with the frame after the routine was started.
  Routine WaitUntilDone() {
    co_await NextFrame;
    while (Player->IsPlaying()) co_await NextFrame;
    DoneAtFrame = static_cast<int>(Time::FrameCount());
  }
};

// The clip ends in frame 4 (4 x 0.125 = 0.5 s), but the routine has already had its turn in that
// frame and saw the clip still playing. It notices the end in frame 5. Moving the animation phase
// ahead of routines would shift this by a frame.
TEST_F(animClipPlayer, ARoutineSeesTheClipEndInTheFrameAfterItsLastStep) {
  auto* waiter = hand->AddComponent<AnimClipWaiter>();
  waiter->Player = player;
  player->PlayFirst();
  waiter->StartRoutine(waiter->WaitUntilDone());
  Frames(4);
  EXPECT_EQ(waiter->DoneAtFrame, -1);
  Frame();
  EXPECT_EQ(waiter->DoneAtFrame, 5);
}

struct EventCase {
  const char* name;
  const char* clip;
  int frames;
  // The complete list of calls in order, so extra calls fail the case as well.
  std::vector<std::string> calls;
};
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class animClipEvents : public AnimTest, public ::testing::WithParamInterface<EventCase> {};

// Events at time 0 are not called by Play but by the first frame after it.
TEST_P(animClipEvents, CallMethodsByNameOnThePassedTimes) {
  const EventCase& c = GetParam();
  GameObject* g = Make("Mole");
  auto* probe = g->AddComponent<AnimProbe>();
  auto* player = g->AddComponent<ClipPlayer>();
  player->AddClip(Clip(c.clip));
  ASSERT_TRUE(player->PlayFirst());
  EXPECT_TRUE(probe->Calls.empty()) << "Play itself calls nothing";
  Frames(c.frames);
  EXPECT_EQ(probe->Calls, c.calls);
}

// Twelve frames are 1.5 s, past the end of a 1 s clip, yet its events come once. Three frames are
// 0.375 s, short of the event at 0.5. Eight frames are two full runs of the 0.5 s loop: the event
// at time 0 of the third run is due only in the next frame, so "Hit" comes twice, not three times.
// Events at 0.02 and 0.01 s share the first step and are called by time, not by their place in the
// list.
INSTANTIATE_TEST_SUITE_P(
    Cases, animClipEvents,
    ::testing::Values(
        EventCase{"start, middle and end, each once",
                  R"({"length": 1, "events": [{"time": 0, "method": "Hit"},
                      {"time": 0.5, "method": "Count", "arg": 3},
                      {"time": 1, "method": "Say", "arg": "end"}]})",
                  12,
                  {"Hit", "Count 3", "Say end"}},
        EventCase{"not before their time",
                  R"({"length": 1, "events": [{"time": 0.5, "method": "Hit"}]})",
                  3,
                  {}},
        EventCase{"once per run of a looping clip",
                  R"({"length": 0.5, "loop": true, "events": [{"time": 0, "method": "Hit"},
                      {"time": 0.25, "method": "Count", "arg": 1}]})",
                  8,
                  {"Hit", "Count 1", "Hit", "Count 1"}},
        EventCase{"several in one step keep their order",
                  R"({"length": 1, "events": [{"time": 0.02, "method": "Count", "arg": 2},
                      {"time": 0.01, "method": "Count", "arg": 1}]})",
                  1,
                  {"Count 1", "Count 2"}},
        EventCase{"a zero-length clip fires its events once",
                  R"({"events": [{"time": 0, "method": "Hit"}]})",
                  3,
                  {"Hit"}}));

// The clip itself parses, because method names and argument types can only be checked against the
// object it plays on. The events share time 0, and "Hit" comes last to show that the two failing
// before it do not stop the rest.
TEST_F(animClipPlayer, EventsWithoutReceiverOrWithAWrongArgumentAreLogged) {
  LogRecorder log;
  player->AddClip(Clip(R"({"length": 1, "events": [{"time": 0, "method": "Jump"},
      {"time": 0, "method": "Count", "arg": "three"}, {"time": 0, "method": "Hit"}]})",
                       "bad"));
  player->Play("bad");
  Frame();
  EXPECT_TRUE(log.Has("Animation event 'Jump' of clip 'bad'", LogLevel::Warning));
  EXPECT_TRUE(log.Has("has no receiver on 'Hand'", LogLevel::Warning));
  EXPECT_TRUE(log.Has("'Count'", LogLevel::Warning));
  EXPECT_EQ(probe->Calls, (std::vector<std::string>{"Hit"}));
}

}  // namespace
}  // namespace platform::animtest
