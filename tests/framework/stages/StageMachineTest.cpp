/*
 * Drives a mini-game's stage machine from activation to the end of the level and checks what it
 * announces, in which order and when. A test manager and its listeners write every notification
 * into one shared journal, so the order between them can be compared as a list of lines. Fake
 * scene holder, sticker and analytics components record the calls made at the end of the level.
 * The fixture loads the game inactive, so a test can add listeners and hooks first; activation
 * then resets everything, waits a second and announces the first stage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/BaseSceneManager.h"
#include "framework/FrameworkFixture.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "shell/Reset.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"

namespace farm {
namespace {

using testing::FrameworkTest;
using testing::SoundsAsked;
using Journal = std::vector<std::string>;

// A mini-game that writes down what the stage machine tells it.
class TestStages : public BaseSceneManager {
 public:
  std::vector<Handle<farm::Reset>> Resettables;
  Journal journal;
  // Optional hook that runs inside the announcement, after the manager's own journal line but
  // before the listeners are told. Tests use it to change the machine in the middle of an
  // announcement.
  std::function<void(StageType)> onStage;

  void Awake() override {
    // Filled before the base class wakes up, so the resets are already registered when the first
    // activation runs them.
    for (auto& r : Resettables) ResetList.Add(r.Get());
    BaseSceneManager::Awake();
  }
  void OnStageChange(StageType stage) override {
    journal.push_back("stage " + std::to_string(static_cast<int>(stage)));
    if (onStage) onStage(stage);
  }
  void OnUpdateProgress(int currentStage, int progress) override {
    // Records whether the stage already counts as done at the moment of the report, which shows
    // that the last step is reported before the stage changes.
    bool done = CurrentStage() && CurrentStage()->IsDone();
    journal.push_back(Format("progress {0} {1}{2}", currentStage, progress, done ? " done" : ""));
  }
  void OnReset() override { journal.push_back("reset"); }
  static void Describe(Schema<TestStages>& s) {
    s.Base<BaseSceneManager>("BaseSceneManager").Field("Resettables", &TestStages::Resettables);
  }
};
FARM_REGISTER_COMPONENT(TestStages);

// A listener that writes into its manager's journal.
class StageListener : public Component, public IStageChange, public IUpdateProgress {
 public:
  // Points at the manager's journal and isn't owned, so it must be set before the listener hears
  // anything and the manager must outlive its use.
  Journal* journal = nullptr;
  std::string name = "listener";
  void OnStageChange(StageType stage) override {
    journal->push_back(name + " stage " + std::to_string(static_cast<int>(stage)));
  }
  void OnUpdateProgress(int currentStage, int progress) override {
    journal->push_back(Format("{0} progress {1} {2}", name, currentStage, progress));
  }
};

class FakeHolder : public Component, public ILevelDone {
 public:
  std::vector<double> calls;
  // Stores the game time of each call, so tests can check both how often and when the level was
  // handed over.
  void LevelDone() override { calls.push_back(Time::TimeSinceStart()); }
};
FARM_REGISTER_COMPONENT(FakeHolder);

class FakeSticker : public Component, public ILevelEndSticker {
 public:
  // Decides the branch at the level end: true leads to Show and Play, false to Hide.
  bool ready = false;
  Journal calls;
  bool IsReady() const override { return ready; }
  void Show() override { calls.push_back("Show"); }
  void Play() override { calls.push_back("Play"); }
  void Hide() override { calls.push_back("Hide"); }
};
FARM_REGISTER_COMPONENT(FakeSticker);

class FakeAnalytics : public Component, public ILevelEndAnalytics {
 public:
  int calls = 0;
  void LogEventSelectContent() override { ++calls; }
};
FARM_REGISTER_COMPONENT(FakeAnalytics);

// Turns step counts into the JSON list for the scene: {1, 2} gives [{"ProgressToDone": 1},
// {"ProgressToDone": 2}], and an empty vector gives [].
std::string StagesJson(const std::vector<int>& stages) {
  std::string out = "[";
  for (size_t i = 0; i < stages.size(); ++i) {
    out += std::string(i ? ", " : "") + "{\"ProgressToDone\": " + std::to_string(stages[i]) + "}";
  }
  return out + "]";
}

class StageMachineTest : public FrameworkTest {
 protected:
  // A mini-game "Game" (inactive) with a basket that leaves to the right, a character, rays, a
  // scene holder, a sticker and the analytics.
  void LoadGame(const std::vector<int>& stages, const std::string& extra = "") {
    Load(R"({"objects": [
      {"name": "Holder", "components": [{"type": "FakeHolder"}]},
      {"name": "Sticker", "components": [{"type": "FakeSticker"}]},
      {"name": "Analytics", "components": [{"type": "FakeAnalytics"}]},
      {"name": "Game", "active": false, "components": [{"type": "TestStages",
        "Stages": )" +
         StagesJson(stages) + R"(, "SceneHolder": "Holder",
        "Basket": "./Basket#Reset", "Character": "./Character", "Rays": "./Rays",
        "ItemsDropSound": "ItemsDrop", "crosspSticker": "Sticker",
        "Resettables": ["./A#Reset", "./B#Reset"])" +
         extra + R"(}],
       "children": [
        {"name": "A", "components": [{"type": "Reset"}]},
        {"name": "B", "components": [{"type": "Reset"}]},
        {"name": "Basket", "active": false, "transform": {"position": [0, 0, 0]},
         "components": [{"type": "Reset"}, {"type": "DragBehaviour"},
                        {"type": "Move", "MovePosition": [5, 0, 0], "Speed": 10,
                         "IsBlockInput": false}]},
        {"name": "Character", "active": false, "components": [{"type": "Animator"}]},
        {"name": "Rays", "active": false}]}]})");
    game = Find<TestStages>("Game");
    holder = Find<FakeHolder>("Holder");
    sticker = Find<FakeSticker>("Sticker");
    analytics = Find<FakeAnalytics>("Analytics");
    // A fresh recorder after loading, so the counts in the tests leave out lines logged while the
    // scene was loaded.
    log = std::make_unique<testing::LogRecorder>();
    for (const char* name : {"A", "B"}) {
      // Capturing the pointer in `name` is fine because it refers to a string literal, not to the
      // loop variable.
      Find<farm::Reset>(std::string("Game/") + name)->OnReset.AddListener([this, name] {
        game->journal.push_back(std::string("Reset ") + name);
      });
    }
  }
  StageListener* AddListener(const std::string& name = "listener") {
    // The listener sits on an object of its own outside the mini-game, so hiding the game doesn't
    // hide it and a test can destroy it separately.
    auto* l = Make(name)->AddComponent<StageListener>();
    l->journal = &game->journal;
    l->name = name;
    // The manager keeps separate lists for stage changes and progress, so the listener has to join
    // both.
    game->StageChangeList.Add(l);
    game->UpdateProgressList.Add(l);
    return l;
  }
  GameObject* Object(const std::string& name) { return scene().Find("Game/" + name); }
  // Activates the mini-game and runs until Stage1 has been announced.
  void StartGame() {
    game->Owner().SetActive(true);
    // A failure here ends only this helper; the calling test carries on.
    ASSERT_GT(RunUntil([&] { return Announced(0); }), 0);
  }
  bool Announced(int stage) const {
    // Matches the manager's own line exactly. The lines of listeners start with their name and
    // don't count.
    std::string line = "stage " + std::to_string(stage);
    for (auto& l : game->journal) {
      if (l == line) return true;
    }
    return false;
  }
  int CountOf(const std::string& line) const {
    int n = 0;
    for (auto& l : game->journal) n += l == line;
    return n;
  }

  TestStages* game = nullptr;
  FakeHolder* holder = nullptr;
  FakeSticker* sticker = nullptr;
  FakeAnalytics* analytics = nullptr;
  std::unique_ptr<testing::LogRecorder> log = std::make_unique<testing::LogRecorder>();
};

struct StageCase {
  const char* name;
  std::vector<int> stages;
};

TEST_F(StageMachineTest, EveryStageIsAnnouncedInTurnAndTheLastEndsTheLevel) {
  const StageCase cases[] = {
      {"one stage of one step", {1}},
      {"three stages", {1, 2, 3}},
      {"seven stages", {2, 1, 1, 1, 1, 1, 3}},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene();
    LoadGame(c.stages);
    AddListener();

    double activated = Now();
    game->Owner().SetActive(true);
    // No frame has run yet, so the resets happen during activation itself: registered ones in list
    // order, then the manager's own.
    EXPECT_EQ(game->journal, (Journal{"Reset A", "Reset B", "reset"}));
    EXPECT_EQ(game->CurrentStageIndex(), 0);
    RunFor(0.95);
    // The stage index is already 0 at this point, but the announcement is still to come.
    EXPECT_FALSE(Announced(0)) << "Stage1 waits a second";
    ASSERT_GT(RunUntil([&] { return Announced(0); }, 10), 0);
    EXPECT_NEAR(Now() - activated, 1.0, 2 * Step);

    // Built by the same rules for every case. Each step gives a progress line from the manager and
    // one from the listener; the last step of a stage then adds the stage lines. For {1, 2, 3} the
    // first step gives "progress 0 1 done", "listener progress 0 1", "stage 1" and "listener stage
    // 1".
    Journal expected{"Reset A", "Reset B", "reset", "stage 0", "listener stage 0"};
    for (size_t k = 0; k < c.stages.size(); ++k) {
      for (int step = 1; step <= c.stages[k]; ++step) {
        game->UpdateProgress();
        Frame();
        bool done = step == c.stages[k];
        expected.push_back(Format("progress {0} {1}{2}", k, step, done ? " done" : ""));
        expected.push_back(Format("listener progress {0} {1}", k, step));
      }
      // After the last stage the announced value is -1, which marks the end of the level.
      int next = k + 1 < c.stages.size() ? static_cast<int>(k + 1) : -1;
      expected.push_back("stage " + std::to_string(next));
      expected.push_back("listener stage " + std::to_string(next));
    }
    EXPECT_EQ(game->journal, expected);
    EXPECT_TRUE(game->IsLevelEnd());

    double ended = Now();
    ASSERT_GT(RunUntil([&] { return !holder->calls.empty(); }, 1000), 0);
    EXPECT_NEAR(holder->calls[0] - ended, 7.0, 2 * Step) << "2 s, then 5 s after the rays";
    RunFor(3);
    // The extra three seconds would reveal a second hand-over.
    EXPECT_EQ(holder->calls.size(), 1u);
    EXPECT_EQ(analytics->calls, 1);
    EXPECT_EQ(log->CountLine("LevelDone"), 1);
    EXPECT_FALSE(Object("Character")->ActiveSelf());
    EXPECT_TRUE(GeneralSettings::IsBlockInput) << "the scene holder releases the block";
    // No coroutine may remain on the manager once the level has been handed over.
    EXPECT_EQ(game->RoutineCount(), 0u);
  }
}

struct LevelEndCase {
  const char* name;
  bool stickerReady;
  Journal stickerCalls;
};

TEST_F(StageMachineTest, TheLevelEndRunsItsStepsInOrder) {
  const LevelEndCase cases[] = {
      {"sticker ready", true, {"Show", "Play"}},
      {"sticker not ready", false, {"Hide"}},
  };
  for (const LevelEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene();
    // Created before loading and used instead of the fixture's recorder, so the sounds and lines
    // of this case are gathered from the start.
    testing::LogRecorder lines;
    LoadGame({1}, R"(, "CharacterAnimatorParametr": "IsHappy")");
    sticker->ready = c.stickerReady;
    auto controller = std::make_shared<AnimatorController>();
    // Starts out false, so a true value later can only come from the level end.
    controller->Parameters.push_back({"IsHappy", AnimParameterType::Bool, false});
    controller->Layers.push_back({});
    controller->Layers[0].States.push_back({});
    controller->Layers[0].States[0].Name = "Idle";
    Animator* animator = Object("Character")->GetComponent<Animator>();
    animator->SetController(controller);
    StartGame();

    game->UpdateProgress();
    GameObject* basket = Object("Basket");
    // The basket was inactive in the scene. The last step shows it at once and disables dragging,
    // so the player can't catch it while it moves away.
    EXPECT_TRUE(basket->ActiveSelf());
    EXPECT_FALSE(basket->GetComponent<DragBehaviour>()->Enabled());
    EXPECT_EQ(SoundsAsked(lines), (Journal{"BasketLeft"}));
    Frames(10);
    EXPECT_GT(basket->GetTransform().Position().x, 0) << "the basket leaves";

    // Together with the ten frames this stops just short of the 2 s mark, and the 0.1 s further
    // down crosses it. Checking on both sides shows that the rays, input block, sticker and
    // character all start at that mark.
    RunFor(1.75);  // 10 frames already ran
    EXPECT_FALSE(GeneralSettings::IsBlockInput);
    EXPECT_FALSE(Object("Rays")->ActiveSelf());
    EXPECT_FALSE(Object("Character")->ActiveSelf());
    EXPECT_TRUE(sticker->calls.empty());
    RunFor(0.1);
    EXPECT_TRUE(GeneralSettings::IsBlockInput);
    Journal sounds2 = SoundsAsked(lines);
    ASSERT_EQ(sounds2.size(), 2u);
    // Either of two sounds may be played, so the test accepts both.
    EXPECT_TRUE(sounds2[1] == "MainMagic" || sounds2[1] == "MainMagic1") << sounds2[1];
    EXPECT_TRUE(Object("Rays")->ActiveSelf());
    EXPECT_EQ(sticker->calls, c.stickerCalls);
    EXPECT_TRUE(Object("Character")->ActiveSelf());
    // The character appears with its parameter set but its animation halted; the speed returns to
    // 1 within the next 0.3 s, along with the drop sound and the log line.
    EXPECT_EQ(animator->Speed, 0);
    EXPECT_TRUE(animator->GetBool("IsHappy"));
    EXPECT_FALSE(lines.HasLine("LevelDone"));

    RunFor(0.3);
    EXPECT_EQ(SoundsAsked(lines).back(), "ItemsDrop");
    EXPECT_EQ(animator->Speed, 1);
    EXPECT_TRUE(lines.HasLine("LevelDone"));
    EXPECT_EQ(analytics->calls, 1);

    // By the end of this wait 1.75 + 0.1 + 0.3 + 4.9 = 7.05 s and ten frames have passed, and the
    // holder still hasn't been called. Setting an animator parameter thus makes the hand-over
    // later than the 7 s measured in the test above.
    RunFor(4.9);
    EXPECT_TRUE(holder->calls.empty());
    RunFor(0.1);
    EXPECT_EQ(holder->calls.size(), 1u);
    EXPECT_FALSE(Object("Character")->ActiveSelf());
    EXPECT_TRUE(Object("Rays")->ActiveSelf()) << "shown until the mini-game is reset";
  }
}

TEST_F(StageMachineTest, ProgressAfterTheLastStageStartsNoSecondLevelEnd) {
  LoadGame({1, 1});
  StartGame();
  game->UpdateProgress();
  game->UpdateProgress();
  ASSERT_TRUE(game->IsLevelEnd());
  // Remembers how often this line was logged so far; progress after the level end must not add to
  // it.
  int progressLines = log->CountLine("currentProgress 1");
  // Eggs still falling into the basket, and a stray finish.
  game->UpdateProgress();
  // Lands beyond the 2 s mark, so the next two calls arrive while the later part of the level end
  // is running, and the one above arrives before it.
  RunFor(3);
  game->UpdateProgress();
  game->FinishStage();
  RunFor(10);
  EXPECT_EQ(CountOf("stage -1"), 1);
  EXPECT_EQ(holder->calls.size(), 1u) << "one LevelDone, one reward";
  EXPECT_EQ(analytics->calls, 1);
  EXPECT_EQ(log->CountLine("currentProgress 1"), progressLines);
  // The counter stays at the value that finished the stage, although three more calls came in.
  EXPECT_EQ(game->CurrentStage()->CurrentProgress, 1);
}

// The character is the one part a mini-game may leave out.
TEST_F(StageMachineTest, ALevelEndWithoutACharacterStillFinishes) {
  // Holder and sticker share one object here, and the basket has neither dragging nor movement, so
  // the level end must cope with those missing as well.
  Load(R"({"objects": [
    {"name": "Holder", "components": [{"type": "FakeHolder"}, {"type": "FakeSticker"}]},
    {"name": "Bare", "active": false, "components": [{"type": "TestStages",
      "Stages": [{"ProgressToDone": 1}], "CharacterAnimatorParametr": "IsHappy",
      "ItemsDropSound": "ItemsDrop", "SceneHolder": "Holder", "crosspSticker": "Holder",
      "Basket": "./Basket#Reset", "Rays": "./Rays"}],
     "children": [{"name": "Basket", "active": false, "components": [{"type": "Reset"}]},
                  {"name": "Rays", "active": false}]}]})");
  game = Find<TestStages>("Bare");
  game->Owner().SetActive(true);
  RunFor(1.1);
  game->UpdateProgress();
  ASSERT_TRUE(game->IsLevelEnd());
  // Covers the whole level end, including the five seconds before the hand-over.
  RunFor(8);
  EXPECT_TRUE(log->HasLine("LevelDone"));
  EXPECT_EQ(SoundsAsked(*log).back(), "ItemsDrop") << "the celebration's sound plays all the same";
  EXPECT_EQ(Find<FakeHolder>("Holder")->calls.size(), 1u);
  EXPECT_EQ(game->RoutineCount(), 0u);
}

TEST_F(StageMachineTest, AManagerWithoutStagesSaysSoAndStillAnnouncesStage1) {
  // An empty list loads as a manager with no stages, so there is no current stage to advance.
  LoadGame({});
  game->Owner().SetActive(true);
  EXPECT_EQ(log->CountLine("Please add stage to SceneManager in Game object"), 1);
  EXPECT_EQ(game->CurrentStage(), nullptr);
  RunFor(1.05);
  EXPECT_TRUE(Announced(0));
  game->UpdateProgress();
  game->FinishStage();
  // Once on activation and once for each of the two calls above, which have no other effect.
  EXPECT_EQ(log->CountLine("Please add stage to SceneManager in Game object"), 3);
  EXPECT_FALSE(game->IsLevelEnd());
}

TEST_F(StageMachineTest,
       ListenersAddedDuringAnAnnouncementHearFromTheNextOneAndGoneOnesAreSkipped) {
  LoadGame({1, 1, 1});
  AddListener("first");
  StageListener* gone = AddListener("gone");
  // Adds a listener while the list is being walked. The new one must not disturb that walk.
  game->onStage = [this](StageType stage) {
    if (stage == StageType::Stage1) AddListener("late");
  };
  StartGame();
  platform::Destroy(gone->GetGameObject());
  // Lets the frame finish the destruction, so the list now holds a reference whose object is gone.
  Frame();
  game->journal.clear();
  game->UpdateProgress();
  // The listener added last is told last, and the destroyed one leaves no line and breaks nothing
  // for those after it.
  EXPECT_EQ(game->journal, (Journal{"progress 0 1 done", "first progress 0 1", "late progress 0 1",
                                    "stage 1", "first stage 1", "late stage 1"}));
  EXPECT_EQ(CountOf("late stage 0"), 0);
}

TEST_F(StageMachineTest, FinishStageReportsOneStepMoreAndMaySkipAStageFromAnAnnouncement) {
  LoadGame({3, 1, 1});
  AddListener();
  game->onStage = [this](StageType stage) {
    // Finishes the second stage from inside its own announcement. The hook runs before the
    // listeners are told, so the nested call completes a full round of progress and stage lines
    // first.
    if (stage == StageType::Stage2) game->FinishStage();
  };
  StartGame();
  game->journal.clear();
  game->UpdateProgress();
  // Reports the stage's required steps plus one, whatever was reached before: 3 + 1 = 4 here
  // although one step was done, and 1 + 1 = 2 for the skipped stage.
  game->FinishStage();
  // The skip announces stage 2 to everyone before the listener hears of stage 1.
  EXPECT_EQ(game->journal,
            (Journal{"progress 0 1", "listener progress 0 1", "progress 0 4 done",
                     "listener progress 0 4", "stage 1", "progress 1 2 done",
                     "listener progress 1 2", "stage 2", "listener stage 2", "listener stage 1"}));
  // One call by the test and one by the hook moved the index from 0 to 2.
  EXPECT_EQ(game->CurrentStageIndex(), 2);
}

struct DelayCase {
  const char* name;
  bool stageDoneFirst;
  // Progress expected in whichever stage is current after the delay has run out.
  int laterProgress;
};

TEST_F(StageMachineTest, ADelayedStepIsCancelledWhenItsStageEndsFirst) {
  const DelayCase cases[] = {
      {"the stage goes on", false, 2},
      {"the stage is done before the delay", true, 0},
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene();
    LoadGame({3, 5});
    StartGame();
    // The delayed step belongs to the first stage. If that stage goes on, it adds to the direct
    // step, 1 + 1 = 2; if the stage is over, it must not count for the next one, which stays at 0.
    game->StartRoutine(game->DelayProgress(1));
    game->UpdateProgress();
    if (c.stageDoneFirst) {
      // With the step above this makes three, which completes the first stage before the second is
      // up.
      game->UpdateProgress();
      game->UpdateProgress();
    }
    RunFor(1.5);
    const int stage = c.stageDoneFirst ? 1 : 0;
    EXPECT_EQ(game->CurrentStageIndex(), stage);
    EXPECT_EQ(game->Stages[stage].CurrentProgress, c.laterProgress);
  }
}

TEST_F(StageMachineTest, ShowingAndHidingResetsEverythingAndALevelCanBePlayedAgain) {
  LoadGame({1});
  StartGame();
  GameManager::BlockInput();
  game->UpdateProgress();
  // Long enough for the level end to run through to the hand-over at 7 s.
  RunFor(8);
  ASSERT_EQ(holder->calls.size(), 1u);
  ASSERT_TRUE(Object("Rays")->ActiveSelf());

  game->journal.clear();
  game->Owner().SetActive(false);
  // Hiding runs the same resets as showing, without waiting for a frame.
  EXPECT_EQ(game->journal, (Journal{"Reset A", "Reset B", "reset"}));
  EXPECT_FALSE(Object("Rays")->ActiveSelf()) << "the rays of the last level end are hidden";
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  EXPECT_EQ(game->Stages[0].CurrentProgress, 0);

  game->journal.clear();
  StartGame();
  // The resets appear once more, because showing the game runs them again even though hiding just
  // did.
  EXPECT_EQ(game->journal, (Journal{"Reset A", "Reset B", "reset", "stage 0"}));
  EXPECT_FALSE(game->IsLevelEnd());
  game->UpdateProgress();
  RunFor(8);
  // The same manager finishes a second time, so nothing left from the first level end blocks it.
  EXPECT_EQ(holder->calls.size(), 2u);
}

TEST_F(StageMachineTest, HidingTheMiniGameDuringItsLevelEndCancelsTheHandOver) {
  LoadGame({1});
  StartGame();
  game->UpdateProgress();
  // Between the 2 s mark, where the character appears, and the hand-over at 7 s, so the level end
  // is caught halfway.
  RunFor(2.5);
  ASSERT_TRUE(Object("Character")->ActiveSelf());
  game->Owner().SetActive(false);
  EXPECT_FALSE(Object("Character")->ActiveSelf());
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  // Goes well past the time at which the hand-over was due.
  RunFor(8);
  EXPECT_TRUE(holder->calls.empty());
}

TEST_F(StageMachineTest, EventListsReachTheProgressOperations) {
  const TypeInfo* type = TypeRegistry::Instance().Find("TestStages");
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->IsA("BaseSceneManager"));
  // Event lists in scene data call methods by name, so these names have to stay registered for the
  // type. They are looked up on the derived type although the progress operations come from its
  // base.
  for (const char* method : {"UpdateProgress", "FinishStage", "DelayProgress"}) {
    EXPECT_NE(type->FindMethod(method), nullptr) << method;
  }
  LoadGame({2});
  StartGame();
  // The argument is passed as a variant: monostate stands for no argument, and the delay further
  // down is passed as a float.
  type->FindMethod("UpdateProgress")->invoke(*game, std::monostate{});
  EXPECT_EQ(game->Stages[0].CurrentProgress, 1);
  type->FindMethod("DelayProgress")->invoke(*game, 0.5f);
  // The direct step and the delayed one at 0.5 s add up to the two this stage needs, which shows
  // that invoking the method by name really starts its coroutine.
  RunFor(0.6);
  EXPECT_TRUE(game->IsLevelEnd());
}

}  // namespace
}  // namespace farm
