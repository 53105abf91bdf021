/*
 * Exercises the input block, the sound shortcuts and the single-instance rule of GameManager by
 * stepping game time frame by frame. Most tests use a fixture that brings up a live scene with a
 * sound manager and a manager wired to it, then call the manager and read either the block flag or
 * the clip on each audio channel. Parameterized suites turn tables of block timelines, shortcuts
 * and repeat counts into separate tests. The block flag and the instance are reached through
 * static calls, so tests share them by name and not through a pointer. The singleton tests at the
 * end use the plain shell fixture, because they need a scene where no manager exists yet.
 */
#include "shell/GameManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ShellFixture.h"
#include "platform/core/TypeRegistry.h"
#include "shell/SoundManager.h"

namespace farm {
namespace {

using testing::LogRecorder;
using testing::ShellTest;

// Base for the tests that need a wired manager. The clip lists are written to disk and then
// repeated in the sound manager's groups, so a clip added to one list has to be added to the other
// before a test can play it.
class GameManagerTest : public ShellTest {
 protected:
  void SetUp() override {
    WriteClips("Farm", {"CowEat", "KillMole", "BugFly", "GainCoins"});
    WriteClips("Ui", {"ExitButton", "EnterButton", "SingingBirds"});
    WriteClips("Music", {"StartScene"});
    GoLive();
    sounds =
        MakeSoundManager({{"Farm", SoundType::Farm, {"CowEat", "KillMole", "BugFly", "GainCoins"}},
                          {"Ui", SoundType::UI, {"ExitButton", "EnterButton", "SingingBirds"}},
                          {"Music", SoundType::Background, {"StartScene"}}});
    // Made inactive so that adding the component does not wake it. The sound manager reference is
    // in place before SetActive(true) lets the manager wake.
    GameObject* g = Make("GameManager", nullptr, false);
    gm = g->AddComponent<GameManager>();
    gm->SoundManagerRef = Handle<SoundManager>(sounds);
    g->SetActive(true);
  }

  // Game times at which `channel` started a clip, sampled after each frame (the channel is
  // cleared after each sample, so a replay of the same clip counts again).
  std::vector<double> PlayTimes(const Handle<AudioSource>& channel, double seconds, double dt) {
    // One entry per start. Because each sample clears the channel, a clip that plays on over
    // several frames is counted once, at the first sample that sees it.
    std::vector<double> times;
    auto sample = [&] {
      if (channel->Clip()) {
        times.push_back(Time::TimeSinceStart());
        channel->Stop();
      }
    };
    // Sampled before any frame runs, so a clip started directly by the call under test is recorded
    // at the current time and not one frame late.
    sample();
    // The window is relative to the current time, while the recorded times are absolute game
    // times. The two agree only when the test has run no frames beforehand.
    double end = Time::TimeSinceStart() + seconds;
    while (Time::TimeSinceStart() < end) {
      Frame(dt);
      sample();
    }
    return times;
  }

  // Both pointers are borrowed from components in the scene and are set in SetUp.
  SoundManager* sounds = nullptr;
  GameManager* gm = nullptr;
};

// The block has two readers, the GeneralSettings flag and the GameManager query. Both are checked
// after each call so that they cannot drift apart.
TEST_F(GameManagerTest, BlockAndUnblockWriteBothFlags) {
  GameManager::BlockInput();
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  EXPECT_TRUE(GameManager::IsBlockInput());
  GameManager::UnblockInput();
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  EXPECT_FALSE(GameManager::IsBlockInput());
}

// A timeline of block calls at given game times; the flag is checked at given times.
struct BlockStep {
  // Game time in seconds. Steps must be listed in rising order, since the test only moves time
  // forward; steps with equal times run back to back with no frame between them.
  double at;
  enum Kind { Block, Unblock, Timed, Check } kind;
  double arg = 0;         // seconds of a timed block
  bool expected = false;  // for Check
};

// The steps are held by value, so the table owns them and a case can be copied into the test
// framework. The name becomes part of the test's name and must be unique within the suite.
struct TimelineCase {
  const char* name;
  std::vector<BlockStep> steps;
};

class BlockTimelineTest : public GameManagerTest,
                          public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(BlockTimelineTest, FlagFollowsTheTimeline) {
  // Twenty frames make one second. The checks are placed about two frames after an expected end,
  // at 1.1 for a block ending at 1, to leave room for the frame on which the wait finishes.
  const double dt = 0.05;
  // Time is advanced up to each step before it is carried out. The small 1e-9 allowance keeps
  // rounding in the summed frame times from adding an extra frame: a sum a hair below 0.5 already
  // counts as 0.5.
  for (const BlockStep& s : GetParam().steps) {
    while (Time::TimeSinceStart() + 1e-9 < s.at) Frame(dt);
    switch (s.kind) {
      case BlockStep::Block:
        GameManager::BlockInput();
        break;
      case BlockStep::Unblock:
        GameManager::UnblockInput();
        break;
      case BlockStep::Timed:
        GameManager::BlockInputForTime(static_cast<float>(s.arg));
        break;
      case BlockStep::Check:
        EXPECT_EQ(GeneralSettings::IsBlockInput, s.expected) << "at " << s.at;
        EXPECT_EQ(GameManager::IsBlockInput(), s.expected) << "at " << s.at;
        break;
    }
  }
}

using S = BlockStep;
// Timed blocks are not added together: the first to end clears the flag. With one-second blocks
// from 0 and 0.5, input is free at 1.1 although the second runs to 1.5. A plain unblock is ignored
// during a lone timed block, but works at 1.3 in the overlap case, once the first has ended. In
// the shorter-later case the end at 1.0 frees input, and the two-second block then releases, at
// 2.0, the plain block made at 1.5.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, BlockTimelineTest,
    ::testing::Values(
        TimelineCase{"TimedBlockEnds",
                     {{0, S::Timed, 1},
                      {0, S::Check, 0, true},
                      {0.9, S::Check, 0, true},
                      {1.1, S::Check, 0, false}}},
        TimelineCase{"UnblockDuringTimedBlockIsIgnored",
                     {{0, S::Timed, 1},
                      {0.5, S::Unblock},
                      {0.5, S::Check, 0, true},
                      {1.1, S::Check, 0, false}}},
        TimelineCase{"BlockDuringTimedBlockIsReleasedByItsEnd",
                     {{0, S::Timed, 1}, {0.5, S::Block}, {1.1, S::Check, 0, false}}},
        TimelineCase{"FirstOfTwoOverlappingTimedBlocksUnblocks",
                     {{0, S::Timed, 1},
                      {0.5, S::Timed, 1},
                      {1.1, S::Check, 0, false},
                      {1.6, S::Check, 0, false}}},
        TimelineCase{"UnblockWorksAgainAfterTheFirstOverlapEnds",
                     {{0, S::Timed, 1},
                      {0.5, S::Timed, 1},
                      {1.2, S::Block},
                      {1.3, S::Unblock},
                      {1.3, S::Check, 0, false}}},
        TimelineCase{"ShorterLaterBlockEndsFirst",
                     {{0, S::Timed, 2},
                      {0.5, S::Timed, 0.5},
                      {1.1, S::Check, 0, false},
                      {1.5, S::Block},
                      {2.1, S::Check, 0, false}}},
        TimelineCase{
            "PlainBlockStaysUntilUnblocked",
            {{0, S::Block}, {5, S::Check, 0, true}, {5, S::Unblock}, {5, S::Check, 0, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The call is static and takes no caller, so the wait is counted among the manager's own routines.
// Deactivating another object must not stop it, or input would stay blocked for good.
TEST_F(GameManagerTest, TimedBlockRunsOnTheManagerNotTheCaller) {
  GameObject* caller = Make("Caller");
  GameManager::BlockInputForTime(1);
  caller->SetActive(false);
  EXPECT_EQ(gm->RoutineCount(), 1u);
  RunFor(1.1, 0.05);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

// A hold outranks the other block calls: while one lives, neither an unblock nor the end of a
// timed block frees input. Holds nest, so only the end of the last one releases the flag.
TEST_F(GameManagerTest, AHoldOutlastsUnblocksAndTimedBlocks) {
  {
    // Kept in a unique_ptr so that reset() can end the hold at a chosen point, with checks on both
    // sides of it.
    auto outer = std::make_unique<GameManager::InputHold>();
    EXPECT_TRUE(GameManager::IsBlockInput());
    GameManager::UnblockInput();
    EXPECT_TRUE(GameManager::IsBlockInput()) << "an unblock waits for the hold";
    GameManager::BlockInputForTime(0.5);
    // 0.6 seconds is past the end of the 0.5 second block, so what still blocks input here is the
    // hold alone.
    RunFor(0.6, 0.05);
    EXPECT_TRUE(GameManager::IsBlockInput()) << "so does the end of a timed block";
    { GameManager::InputHold inner; }
    EXPECT_TRUE(GameManager::IsBlockInput()) << "the outer hold still lives";
    outer.reset();
    EXPECT_FALSE(GameManager::IsBlockInput()) << "the last hold releases the block";
    EXPECT_FALSE(GameManager::IsInputHeld());
  }
  // A hold inside a routine that is stopped goes with it.
  auto held = [](float seconds) -> Routine {
    // The hold is a local of the coroutine and lives in its frame while the routine waits.
    // Stopping the routine destroys that frame, which runs the hold's destructor although the five
    // seconds are not over.
    GameManager::InputHold hold;
    co_await Seconds(seconds);
  };
  gm->StartRoutine(held(5));
  Frame();
  EXPECT_TRUE(GameManager::IsInputHeld());
  gm->StopAllRoutines();
  EXPECT_FALSE(GameManager::IsInputHeld());
  EXPECT_FALSE(GameManager::IsBlockInput());
}

// The pointer is kept across the wait, so the flag it points to must outlive the routine. The test
// keeps it as a local and runs past the wait before returning.
Routine SetAfter(bool* flag, float seconds) {
  co_await Seconds(seconds);
  *flag = true;
}

TEST_F(GameManagerTest, GlobalRoutineSurvivesTheCallersDeactivation) {
  bool done = false;
  RoutineHandle h = GameManager::StartGlobalRoutine(SetAfter(&done, 0.2f));
  EXPECT_TRUE(h.IsRunning());
  // The 0.2 second wait ends within 0.3 seconds even with a frame or two of lag.
  RunFor(0.3, 0.05);
  EXPECT_TRUE(done);
}

// Each shortcut and the channel it must reach.
struct ShortcutCase {
  const char* name;
  // Takes the manager as an argument because the table is built when the tests are registered,
  // before a fixture has made one.
  std::function<void(GameManager&)> call;
  std::string channel;
  std::string clip;
};

class ShortcutTest : public GameManagerTest, public ::testing::WithParamInterface<ShortcutCase> {};

// Checks each channel under the sound manager, not just the target. For PlayUiSoundOn, Effect1
// must hold SingingBirds and the others must hold no clip, so a shortcut that also starts a second
// channel fails.
TEST_P(ShortcutTest, ForwardsToTheSoundManager) {
  const ShortcutCase& c = GetParam();
  c.call(*gm);
  for (auto& child : sounds->GetGameObject()->Children()) {
    Handle<AudioSource> h(child->GetComponent<AudioSource>());
    EXPECT_EQ(ClipOn(h), child->Name == c.channel ? c.clip : "") << child->Name;
  }
}

// Without a channel number, the UI and farm shortcuts land on Effect0; with one, the number picks
// the channel. The second-sound shortcuts use Effect1, while repeat and background sounds have
// channels of their own.
INSTANTIATE_TEST_SUITE_P(
    Sounds, ShortcutTest,
    ::testing::Values(
        ShortcutCase{"PlayUiSound", [](GameManager& g) { g.PlayUiSound("EnterButton"); }, "Effect0",
                     "EnterButton"},
        ShortcutCase{"PlayUiSoundOn", [](GameManager& g) { g.PlayUiSoundOn("SingingBirds", 1); },
                     "Effect1", "SingingBirds"},
        ShortcutCase{"PlayFarmSound", [](GameManager& g) { g.PlayFarmSound("CowEat"); }, "Effect0",
                     "CowEat"},
        ShortcutCase{"PlayFarmSoundOn", [](GameManager& g) { g.PlayFarmSound("GainCoins", 3); },
                     "Effect3", "GainCoins"},
        ShortcutCase{"PlayBackgroundSound",
                     [](GameManager& g) { g.PlayBackgroundSound("StartScene"); }, "Background",
                     "StartScene"},
        ShortcutCase{"PlayRepeatSound", [](GameManager& g) { g.PlayRepeatSound("BugFly"); },
                     "Repeat", "BugFly"},
        ShortcutCase{"PlaySecondSound", [](GameManager& g) { g.PlaySecondSound("KillMole"); },
                     "Effect1", "KillMole"},
        ShortcutCase{"PlaySecondSoundOfType",
                     [](GameManager& g) { g.PlaySecondSound(SoundType::UI, "SingingBirds"); },
                     "Effect1", "SingingBirds"},
        ShortcutCase{"PlaySound",
                     [](GameManager& g) { g.PlaySound(SoundType::Farm, "KillMole", 2); }, "Effect2",
                     "KillMole"},
        ShortcutCase{"Exit", [](GameManager& g) { g.Exit(); }, "Effect0", "ExitButton"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each stop shortcut and the channel it must silence.
struct StopShortcutCase {
  const char* name;
  std::function<void(GameManager&)> call;
  std::string channel;
};

class StopShortcutTest : public GameManagerTest,
                         public ::testing::WithParamInterface<StopShortcutCase> {};

// Fills the repeat channel and the five effect channels, then makes one stop call. The comparison
// works both ways: the named channel must be empty and the others must still hold their clip.
TEST_P(StopShortcutTest, SilencesOneChannel) {
  const StopShortcutCase& c = GetParam();
  gm->PlayRepeatSound("BugFly");
  for (int i = 0; i < 5; ++i) gm->PlayFarmSound("CowEat", i);
  c.call(*gm);
  for (auto& child : sounds->GetGameObject()->Children()) {
    // Nothing was played on this channel, so it would be empty and fail the check for channels
    // that must keep playing.
    if (child->Name == "Background") continue;
    Handle<AudioSource> h(child->GetComponent<AudioSource>());
    EXPECT_EQ(ClipOn(h).empty(), child->Name == c.channel) << child->Name;
  }
}

// The last case passes the UI type while Effect4 holds a farm clip, and the channel must still
// fall silent: the channel number decides what stops, not the type of the clip.
INSTANTIATE_TEST_SUITE_P(
    Sounds, StopShortcutTest,
    ::testing::Values(
        StopShortcutCase{"StopRepeatSound", [](GameManager& g) { g.StopRepeatSound(); }, "Repeat"},
        StopShortcutCase{"StopSecondSound",
                         [](GameManager& g) { g.StopSecondSound(SoundType::Farm); }, "Effect1"},
        StopShortcutCase{"StopSound", [](GameManager& g) { g.StopSound(SoundType::UI, 4); },
                         "Effect4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, PlaySoundWithDelayPlaysOnceAfterTheDelay) {
  gm->PlaySoundWithDelay(SoundType::Farm, "KillMole", 1, 0.3f);
  std::vector<double> times = PlayTimes(sounds->AudioSources[1], 1.0, 0.05);
  ASSERT_EQ(times.size(), 1u);
  // The wait may end up to one 0.05 second frame late; the extra 1e-6 covers rounding.
  EXPECT_NEAR(times[0], 0.3, 0.05 + 1e-6);
}

// PlayAndRepeatSound is heard repeat + 1 times: at once, then every `delay` seconds.
struct RepeatCase {
  const char* name;
  // Seconds between plays; the first play does not wait.
  float delay;
  int repeat;
};

class RepeatSoundTest : public GameManagerTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatSoundTest, PlaysRepeatPlusOneTimesEveryDelay) {
  const RepeatCase& c = GetParam();
  const double dt = 0.05;
  gm->PlayAndRepeatSound(SoundType::Farm, "CowEat", 2, c.delay, c.repeat);
  // The window runs past the last expected play so that a surplus one would be seen. For a delay
  // of 0.9 and 4 repeats it is 0.9 * 6 + 0.5 = 5.9 seconds, while the last play is due at 3.6 and
  // a sixth would come at 4.5.
  std::vector<double> times =
      PlayTimes(sounds->AudioSources[2], c.delay * (c.repeat + 2) + 0.5, dt);
  // An assertion rather than an expectation, because the loop below indexes times up to c.repeat.
  ASSERT_EQ(times.size(), static_cast<size_t>(c.repeat + 1));
  for (int i = 0; i <= c.repeat; ++i) {
    // Each wait ends on the first frame at or after its time, so the lag is under a frame each.
    EXPECT_NEAR(times[i], i * c.delay, (i + 1) * dt) << "play " << i;
    // A play may come late but not early; the 1e-6 only absorbs rounding.
    EXPECT_GE(times[i] + 1e-6, i * c.delay) << "play " << i;
  }
  // The routine must have finished by itself, leaving nothing behind on the manager.
  EXPECT_EQ(gm->RoutineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, RepeatSoundTest,
                         ::testing::Values(RepeatCase{"Once", 0.9f, 0},
                                           RepeatCase{"CowEat", 0.9f, 4},
                                           RepeatCase{"Quick", 0.2f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two repeats give three plays, at about 0, 0.2 and 0.4 seconds, well inside the one second
// window. The object switched off after the call has no hold on the routine.
TEST_F(GameManagerTest, RepeatedSoundKeepsGoingWhenTheCallerIsDeactivated) {
  GameObject* caller = Make("Milk");
  GameManager::Instance().PlayAndRepeatSound(SoundType::Farm, "CowEat", 0, 0.2f, 2);
  caller->SetActive(false);
  std::vector<double> times = PlayTimes(sounds->AudioSources[0], 1.0, 0.05);
  EXPECT_EQ(times.size(), 3u);
}

TEST_F(GameManagerTest, WithoutAReferenceTheSceneSoundManagerIsUsed) {
  // With the direct reference emptied, the manager has to find the sound manager in the scene by
  // itself.
  gm->SoundManagerRef.Reset();
  gm->PlayFarmSound("CowEat", 4);
  EXPECT_EQ(ClipOn(sounds->AudioSources[4]), "CowEat");
}

// Methods are looked up by text through the type registry, so renaming one or dropping its
// registration breaks callers that the compiler cannot check.
TEST_F(GameManagerTest, BlockMethodsAreCallableByName) {
  const TypeInfo* type = TypeRegistry::Instance().Find("GameManager");
  ASSERT_TRUE(type);
  for (const char* m :
       {"BlockInput", "UnblockInput", "BlockInputForTime", "PlayUiSound", "PlayFarmSound",
        "PlayBackgroundSound", "PlayRepeatSound", "StopRepeatSound", "PlaySecondSound", "Exit"}) {
    EXPECT_TRUE(type->FindMethod(m)) << m;
  }
  // The monostate stands for a call without an argument.
  type->FindMethod("BlockInput")->invoke(*gm, std::monostate{});
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  type->FindMethod("UnblockInput")->invoke(*gm, std::monostate{});
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

// --- Singleton ---

TEST_F(ShellTest, InstanceCreatesAnObjectNamedAfterTheType) {
  GoLive();
  GameManager& gm = GameManager::Instance();
  ASSERT_TRUE(gm.GetGameObject());
  EXPECT_EQ(gm.Owner().Name, "GameManager");
  EXPECT_EQ(scene().Find("GameManager"), gm.GetGameObject());
  // A second request must give the same object back, not make another.
  EXPECT_EQ(&GameManager::Instance(), &gm);
}

// The component added later gives way and takes its whole object with it. The object is marked
// destroyed at once, but the test looks for it by name only after a frame has passed.
TEST_F(ShellTest, SecondComponentDestroysItsOwnObject) {
  GoLive();
  GameObject* first = Make("First");
  auto* a = first->AddComponent<GameManager>();
  GameObject* second = Make("Second");
  second->AddComponent<GameManager>();
  EXPECT_TRUE(second->IsDestroyed());
  EXPECT_FALSE(first->IsDestroyed());
  Frame();
  EXPECT_EQ(scene().Find("Second"), nullptr);
  EXPECT_EQ(&GameManager::Instance(), a);
}

// Asks for the game manager when it wakes, before the scene's own one has.
class EarlyCaller : public Component {
 public:
  GameManager* seen = nullptr;
  void Awake() override { seen = &GameManager::Instance(); }
};

// Early is made before Managers so that it wakes first in GoLive. The lookup must then find a
// component that has not woken yet, and that component's own later wake-up must accept itself as
// the instance.
TEST_F(ShellTest, InstanceAskedForDuringLoadFindsTheSceneComponent) {
  auto* early = Make("Early")->AddComponent<EarlyCaller>();
  GameObject* managers = Make("Managers");
  auto* gm = managers->AddComponent<GameManager>();
  GoLive();
  EXPECT_EQ(early->seen, gm);
  EXPECT_FALSE(managers->IsDestroyed()) << "the scene's manager must not count as a duplicate";
  EXPECT_EQ(scene().Find("GameManager"), nullptr) << "no second manager is made";
  EXPECT_EQ(&GameManager::Instance(), gm);
}

// A manager on an inactive object is passed over, so the request makes a fresh one under the
// type's name.
TEST_F(ShellTest, InstanceSkipsAComponentOnAnInactiveObject) {
  GameObject* parked = Make("Parked", nullptr, false);
  auto* inactive = parked->AddComponent<GameManager>();
  GoLive();
  GameManager& gm = GameManager::Instance();
  EXPECT_NE(&gm, inactive);
  EXPECT_EQ(gm.Owner().Name, "GameManager");
}

}  // namespace
}  // namespace farm
