// The test support itself: scratch folders, the log recorder, the frame helpers and the reset of
// global state between tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsPlugin.h"
#include "ads/InitializationCheck.h"
#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/app/Url.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"
#include "platform/input/PointerInput.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/sdk/analytics/EventsSdk.h"
#include "platform/store/DataFolder.h"
#include "platform/store/PrefStore.h"
#include "shell/BorderFit.h"
#include "shell/GeneralSettings.h"
#include "support/EngineFixture.h"

namespace platform::testing {
namespace {

// Two folders with the same default tag live side by side, so differing paths show that the name
// is unique per object and not just per tag.
TEST(ScratchFolderTest, IsFreshAndGoesWithEverythingInIt) {
  std::string path;
  {
    ScratchFolder a, b;
    ASSERT_FALSE(a.Path().empty());
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_TRUE(a.List().empty());
    // The explicit length of 4 keeps the zero byte in the middle; built from the literal alone,
    // the string would end after "a".
    const std::string bytes("a\0b\n", 4);
    EXPECT_EQ(a.Write("x/y/z.bin", bytes), a / "x/y/z.bin");
    EXPECT_EQ(a.Read("x/y/z.bin"), bytes);
    EXPECT_TRUE(a.Exists("x/y"));
    EXPECT_FALSE(a.Exists("nothing"));
    EXPECT_EQ(a.Read("nothing"), "");
    EXPECT_EQ(a.List(), std::vector<std::string>{"x"});
    // Copied out because the folder object is gone when the path is checked below.
    path = a.Path();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(LogRecorderTest, PartsWholeLinesLevelsAndOtherThreads) {
  LogRecorder log;
  LogInfo("Coins 12");
  LogWarning("Coins 12 and more");
  std::thread worker([] { LogError("from a worker"); });
  // Joined before any query, so the worker's line is sure to be in the list.
  worker.join();
  EXPECT_EQ(log.Find("Coins 12").size(), 2u);
  // Both lines contain the part, but the Info one falls below the level asked for.
  EXPECT_EQ(log.Find("Coins 12", LogLevel::Warning), std::vector<std::string>{"Coins 12 and more"});
  EXPECT_EQ(log.CountLine("Coins 12"), 1);
  EXPECT_FALSE(log.HasLine("Coins"));
  EXPECT_EQ(log.At(LogLevel::Error), std::vector<std::string>{"from a worker"});
  EXPECT_EQ(log.TimeOf("nothing"), -1);
  log.Clear();
  EXPECT_TRUE(log.Lines().empty());
}

using FrameHelpersTest = EngineFixture;

// Keeps a running frame count through steps of different length: 3 frames, then 8, then 4, then as
// many as it takes to reach 20.
TEST_F(FrameHelpersTest, TheClockRunsByTheStepGivenAndStopsWhereAsked) {
  Frames(3);
  EXPECT_EQ(Time::FrameCount(), 3u);
  EXPECT_NEAR(Now(), 3 * Step, 1e-6);
  SetFrameStep(0.125);
  // One second at 0.125 a step is 8 frames.
  RunFor(1);
  EXPECT_NEAR(Now(), 3 * Step + 1, 1e-6);
  Time::SetPaused(true);
  // Half a second of real time is 4 more frames, which count although game time is paused.
  RunForRealTime(0.5);
  EXPECT_NEAR(Now(), 3 * Step + 1, 1e-6) << "game time stands still while paused";
  Time::SetPaused(false);
  // RunUntil returns the frames it ran: 15 have passed by now, so 5 are left to reach 20.
  EXPECT_EQ(RunUntil([] { return Time::FrameCount() == 20; }), 20 - 3 - 8 - 4);
  // A condition that never holds gives -1 once the limit is used up.
  EXPECT_EQ(RunUntil([] { return false; }, 5), -1);
  EXPECT_TRUE(WaitUntil([] { return Time::FrameCount() > 30; }));
}

// An SDK that does nothing. The reset test needs only its address, to tell whether it is still the
// installed instance.
class NoEvents : public EventsSdk {
 public:
  void SetAudience(const Audience&) override {}
  void Configure(const EventsSdkOptions&) override {}
  void CheckAndFixDependencies(std::function<void(DependencyStatus)>) override {}
  void LogEvent(const std::string&) override {}
  void LogEvent(const std::string&, const std::vector<EventParameter>&) override {}
};

// Changes each piece of global state away from its starting value, resets once, then checks the
// pieces one by one. A new piece of state needs a line on both sides of the reset.
TEST(GlobalStateTest, EveryPieceIsPutBack) {
  const std::string startRoot = AssetRoot();
  Random::Seed(kTestSeed);
  // The first number after kTestSeed. Drawing the same one after the reset shows that the
  // generator was seeded again, not merely left at seed 99.
  const uint64_t firstDraw = Random::Next();
  // Declared before the changes, so this folder and `events` outlive the reset, which has to let
  // go of both before they are destroyed.
  ScratchFolder elsewhere;
  NoEvents events;

  Time::BeginFrame(1);
  Time::SetTimeScale(2);
  Time::SetPaused(true);
  Random::Seed(99);
  Engine::SetFaultsFatal(false);
  ASSERT_TRUE(Settings::Instance().LoadFromTexts({{"game", R"({"coins": 3})"}}));
  ASSERT_TRUE(Settings::Instance().Override("game.coins=4"));
  Network::SetOffline(true);
  Url::SetHeadless(true);
  SetAssetRoot(elsewhere.Path());
  Camera::SetScreenSize(640, 480);
  Physics2D::IgnoreLayerCollision(1, 2);
  Physics2D::SetBroadPhase(BroadPhase::AllPairs);
  // Only queued here: no input frame runs before the reset.
  PointerInput::Press({10, 10}, PointerSource::Mouse);
  std::string error;
  ASSERT_TRUE(SpriteAtlas::Instance().LoadText(R"({"sprites": {}})", "s.json", error)) << error;
  EventsSdk::SetInstance(&events);
  ASSERT_TRUE(Trace::Open(elsewhere / "trace.jsonl"));
  ASSERT_TRUE(PrefStore::Instance().SetInt("Coins", 5));  // on disk in the test's data folder
  ASSERT_TRUE(DataFolder::Set(elsewhere / "data"));
  farm::GeneralSettings::IsBlockInput = true;
  farm::GeneralSettings::ScreenDifference = 2;
  farm::BorderFit::PositionX = 3;
  farm::InitializationCheck::ISInit = true;
  farm::AdsPlugin::currentTimerInter = 5;
  farm::AdsPlugin::showInter = false;

  ResetGlobalState();

  EXPECT_EQ(Time::TimeSinceStart(), 0);
  EXPECT_EQ(Time::RealtimeSinceStartup(), 0);
  EXPECT_EQ(Time::FrameCount(), 0u);
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_FALSE(Time::Paused());
  EXPECT_EQ(Random::Next(), firstDraw);
  EXPECT_TRUE(Engine::FaultsFatal());
  EXPECT_FALSE(Settings::Instance().Has("game.coins"));
  EXPECT_TRUE(Network::IsReachable());
  EXPECT_FALSE(Url::IsHeadless());
  EXPECT_EQ(AssetRoot(), startRoot);
  EXPECT_EQ(Camera::ScreenWidth(), 1920);
  EXPECT_EQ(Camera::ScreenHeight(), 1080);
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(1, 2));
  EXPECT_EQ(Physics2D::GetBroadPhase(), BroadPhase::Grid);
  // A press still in the queue would be delivered by this call, so without it the check below
  // would prove nothing.
  PointerInput::ProcessFrame();
  EXPECT_FALSE(PointerInput::Pressed()) << "the queued press is dropped";
  EXPECT_FALSE(SpriteAtlas::Instance().Loaded());
  EXPECT_NE(&EventsSdk::Instance(), &events);
  EXPECT_FALSE(Trace::IsOpen());
  EXPECT_EQ(DataFolder::Path(), TestDataFolder());
  EXPECT_EQ(PrefStore::Instance().FilePath(), TestDataFolder() + "/prefs.json");
  // The value was stored before DataFolder::Set moved elsewhere, so pointing the store back at the
  // test folder is not enough; the saved value must be gone too.
  EXPECT_FALSE(PrefStore::Instance().HasKey("Coins"));
  EXPECT_FALSE(farm::GeneralSettings::IsBlockInput);
  EXPECT_EQ(farm::GeneralSettings::ScreenDifference, 1);
  EXPECT_EQ(farm::BorderFit::PositionX, 0);
  EXPECT_FALSE(farm::InitializationCheck::ISInit);
  EXPECT_EQ(farm::AdsPlugin::currentTimerInter, 0);
  EXPECT_TRUE(farm::AdsPlugin::showInter);
}

TEST(GlobalStateTest, TheTestDataFolderIsNotTheUsers) {
  EXPECT_EQ(DataFolder::Path(), TestDataFolder());
  EXPECT_TRUE(PrefStore::Instance().IsOpen());
  auto temp = std::filesystem::temp_directory_path().string();
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(TestDataFolder().rfind(temp, 0), 0u) << TestDataFolder();
}

}  // namespace
}  // namespace platform::testing
