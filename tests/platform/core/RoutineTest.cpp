/*
 * Checks when routines start, wait, resume and end. Small coroutines write notes to a shared
 * journal or through pointers they are given, and the tests step frames by hand and compare the
 * journal with an exact list, so order counts as much as content. RoutineTest gives each test a
 * live owner component with one frame already run and an empty journal. The parameterized suites
 * build on it for kinds of wait, for ways a routine stops itself and for wait conditions that
 * throw. A fault comes out of Frame as FatalFault unless a NonFatalFaults object is in place, so
 * tests that cause one pick either form.
 */
#include "platform/core/Routine.h"

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "platform/core/Schema.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using testing::CoreTest;
using testing::Journal;
using testing::JournalOf;
using testing::LogRecorder;
using testing::NonFatalFaults;
using testing::Note;
using testing::Probe;
using Strings = std::vector<std::string>;

// Routines are free functions taking what they need by value (no capturing coroutine lambdas).
Routine Steps(std::string name, int steps) {
  // With name "w" and 2 steps this notes w0 as it starts, w1 one frame later and "w end" in the
  // second frame.
  for (int i = 0; i < steps; ++i) {
    Note(name + std::to_string(i));
    co_await NextFrame;
  }
  Note(name + " end");
}

Routine Pair(std::string name) {
  Note(name + " a");
  co_await NextFrame;
  Note(name + " b");
}

// Adds nothing on its start, then one for each frame in which it resumes. It has no end of its
// own, so it shows whether other routines still run; the int must stay valid for as long as the
// routine can be resumed.
Routine CountFrames(int* counter) {
  while (true) {
    co_await NextFrame;
    ++*counter;
  }
}

// A component that notes nothing itself.
class Quiet : public Component {};

class RoutineTest : public CoreTest {
 protected:
  // The one frame run here gets start-up out of the way before the journal is emptied. It also
  // leaves the frame count at 1 when a test begins, which the UntilIsCheckedEachFrame case depends
  // on.
  void SetUp() override {
    owner = Make("Owner")->AddComponent<Quiet>();
    GoLive();
    Frame();
    Journal().clear();
  }
  Quiet* owner = nullptr;
};

TEST_F(RoutineTest, StartingRunsTheBodyAtOnceUpToTheFirstWait) {
  // No frame runs between this call and the first check, so "r a" can only come from StartRoutine
  // itself.
  RoutineHandle h = owner->StartRoutine(Pair("r"));
  EXPECT_EQ(Journal(), (Strings{"r a"}));
  EXPECT_TRUE(h.IsRunning());
  Frame();
  EXPECT_EQ(Journal(), (Strings{"r a", "r b"}));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(owner->RoutineCount(), 0u);
}

// Frame (counted from 1 after the start) at which a routine started outside a frame resumes.
struct WaitCase {
  const char* name;
  // The routine made here stores the frame count through the pointer when it resumes. A value of 0
  // therefore means it is still waiting.
  Routine (*make)(uint64_t* resumedAt);
  double step;
  uint64_t expectedFrame;
};
// googletest finds PrintTo by argument lookup and uses it to name the case in its output instead
// of dumping the bytes of the struct.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

Routine WaitSeconds0(uint64_t* at) {
  co_await Seconds(0);
  *at = Time::FrameCount();
}
Routine WaitSecondsHalf(uint64_t* at) {
  co_await Seconds(0.5);
  *at = Time::FrameCount();
}
Routine WaitRealHalf(uint64_t* at) {
  co_await RealSeconds(0.5);
  *at = Time::FrameCount();
}
Routine WaitNextFrame(uint64_t* at) {
  co_await NextFrame;
  *at = Time::FrameCount();
}
Routine WaitEndOfFrame(uint64_t* at) {
  co_await EndOfFrame;
  *at = Time::FrameCount();
}
// Compares the absolute frame count, not frames since the start. With one frame already run by
// SetUp, it first holds two frames into the test.
bool AfterThirdFrame() { return Time::FrameCount() >= 3; }
Routine WaitUntil(uint64_t* at) {
  // As a local of the coroutine, the wait object is kept in the coroutine's frame and stays alive
  // while the routine is suspended.
  Until until(AfterThirdFrame);
  co_await until;
  *at = Time::FrameCount();
}
bool Always() { return true; }
// The condition holds from the beginning, yet the routine must still give up the rest of its step
// and resume in the next frame.
Routine WaitUntilTrueAlready(uint64_t* at) {
  Until until(Always);
  co_await until;
  *at = Time::FrameCount();
}

class WaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTest, ResumesInTheExpectedFrame) {
  const WaitCase& c = GetParam();
  uint64_t start = Time::FrameCount();
  uint64_t at = 0;
  owner->StartRoutine(c.make(&at));
  EXPECT_EQ(at, 0u) << "no wait ends at once";
  // The limit of 20 frames turns a wait that does not end into a failed comparison instead of a
  // hang: at stays 0, and 0 minus start wraps to a huge unsigned number.
  for (int i = 0; i < 20 && at == 0; ++i) Frame(c.step);
  EXPECT_EQ(at - start, c.expectedFrame);
}

// Half a second in steps of 0.1 takes 5 frames. EndOfFrame gives 1 because the routine starts
// between frames, so the next end of frame belongs to frame 1. The Until case waits for frame
// count 3 from a start of 1, which gives 2.
INSTANTIATE_TEST_SUITE_P(
    Waits, WaitTest,
    ::testing::Values(WaitCase{"SecondsZeroLastsUntilNextFrame", WaitSeconds0, 0.1, 1},
                      WaitCase{"SecondsHalf", WaitSecondsHalf, 0.1, 5},
                      WaitCase{"RealSecondsHalf", WaitRealHalf, 0.1, 5},
                      WaitCase{"NextFrame", WaitNextFrame, 0.1, 1},
                      WaitCase{"EndOfFrame", WaitEndOfFrame, 0.1, 1},
                      WaitCase{"UntilIsCheckedEachFrame", WaitUntil, 0.1, 2},
                      WaitCase{"UntilTrueStillWaitsAFrame", WaitUntilTrueAlready, 0.1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, ScaledAndRealSecondsFollowTheirClocks) {
  // At half scale a step of 0.1 moves scaled time by 0.05, so 0.5 scaled seconds need 10 frames
  // while 0.5 real seconds still need 5. The 12 frames below cover both.
  Time::SetTimeScale(0.5f);
  uint64_t scaled = 0, real = 0;
  owner->StartRoutine(WaitSecondsHalf(&scaled));
  owner->StartRoutine(WaitRealHalf(&real));
  uint64_t start = Time::FrameCount();
  for (int i = 0; i < 12; ++i) Frame(0.1);
  EXPECT_EQ(real - start, 5u);
  EXPECT_EQ(scaled - start, 10u);
}

// If a wait of zero seconds ended at once, this loop would spin without returning to the caller.
// The count shows that each pass costs one frame.
Routine ZeroLoop(int* count) {
  while (true) {
    co_await Seconds(0);
    ++*count;
  }
}

TEST_F(RoutineTest, AZeroWaitLoopRunsOnceAFrame) {
  int count = 0;
  owner->StartRoutine(ZeroLoop(&count));
  Frames(4);
  EXPECT_EQ(count, 4);
}

Routine EndOfFrameMark() {
  Note("started");
  co_await EndOfFrame;
  Note("end of frame");
}

TEST_F(RoutineTest, EndOfFrameWaitEndsAtTheEndOfTheFrameItStartedIn) {
  Probe* driver = MakeProbe("Driver");
  driver->onUpdate = [](Probe& p) {
    // The guard starts the routine in the first update only, so the second frame shows a bare
    // "Driver.Update" and proves that "end of frame" belonged to the frame before.
    if (p.updates == 1) p.StartRoutine(EndOfFrameMark());
  };
  Journal().clear();
  Frame();
  Frame();
  EXPECT_EQ(Journal(),
            (Strings{"Driver.Start", "Driver.Update", "started", "end of frame", "Driver.Update"}));
}

TEST_F(RoutineTest, RoutinesResumeInStartOrder) {
  for (const char* n : {"A", "B", "C", "D"}) owner->StartRoutine(Pair(n));
  // E belongs to another component on another object. Its place after D shows that start order
  // holds across owners and not just within one.
  Make("Other")->AddComponent<Quiet>()->StartRoutine(Pair("E"));
  Journal().clear();
  Frame();
  EXPECT_EQ(Journal(), (Strings{"A b", "B b", "C b", "D b", "E b"}));
}

TEST_F(RoutineTest, StartOrderHoldsAcrossStopsAndRestarts) {
  RoutineHandle a = owner->StartRoutine(Steps("A", 3));
  owner->StartRoutine(Steps("B", 3));
  // A is stopped before C starts. If C took over A's place in the order, C1 would come before B1.
  owner->StopRoutine(a);
  owner->StartRoutine(Steps("C", 3));
  Journal().clear();
  Frame();
  EXPECT_EQ(Journal(), (Strings{"B1", "C1"}));
}

// Starts a routine while the scheduler is in the middle of resuming others. The new one runs its
// first step inside that call, so "late a" falls in the same frame, but "late b" has to wait for
// the next.
Routine Spawner(Component* self) {
  co_await NextFrame;
  Note("spawner");
  self->StartRoutine(Pair("late"));
}

TEST_F(RoutineTest, ARoutineStartedWhileRoutinesResumeWaitsForItsOwnWait) {
  owner->StartRoutine(Spawner(owner));
  Frame();
  EXPECT_EQ(Journal(), (Strings{"spawner", "late a"}));
  Frame();
  EXPECT_EQ(Journal(), (Strings{"spawner", "late a", "late b"}));
}

// Ways a routine can end its own owner's routines in the middle of a step.
struct SelfStopCase {
  const char* name;
  void (*act)(Component& self);
  // True when the routine outlives the act. Disabling the component is the one case here that does
  // not stop its routines.
  bool resumes;
};
void PrintTo(const SelfStopCase& c, std::ostream* os) { *os << c.name; }

// The note after act runs in a routine that may already be stopped, so its coroutine frame must
// survive until it next suspends. self is not used after act, because one of the cases destroys
// the object it belongs to.
Routine StopsItself(Component* self, void (*act)(Component&)) {
  co_await NextFrame;
  Note("step 1");
  act(*self);
  Note("step 1 done");
  co_await NextFrame;
  Note("step 2");
  co_await NextFrame;
  Note("step 3");
}

class SelfStopTest : public RoutineTest, public ::testing::WithParamInterface<SelfStopCase> {};

TEST_P(SelfStopTest, CurrentStepFinishesAndTheRoutineNeverResumes) {
  const SelfStopCase& c = GetParam();
  owner->StartRoutine(StopsItself(owner, c.act));
  Frame();
  EXPECT_EQ(Journal(), (Strings{"step 1", "step 1 done"}));
  // Enough frames for steps 2 and 3 had the routine gone on, so their absence means it was stopped
  // and not merely late.
  Frames(3);
  if (c.resumes) {
    EXPECT_EQ(Journal(), (Strings{"step 1", "step 1 done", "step 2", "step 3"}));
  } else {
    EXPECT_EQ(Journal(), (Strings{"step 1", "step 1 done"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stops, SelfStopTest,
    ::testing::Values(
        SelfStopCase{"StopAllRoutines", [](Component& c) { c.StopAllRoutines(); }, false},
        SelfStopCase{"DeactivateOwnObject", [](Component& c) { c.Owner().SetActive(false); },
                     false},
        SelfStopCase{"DestroyOwnObject", [](Component& c) { Destroy(&c.Owner()); }, false},
        SelfStopCase{"DisableOwnComponent", [](Component& c) { c.SetEnabled(false); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Stops everything during its own first step, while the StartRoutine call that launched it is
// still running. The stop must cover the routines present at that moment, this one included, and
// leave the one started right after it alone.
Routine Restarter(Component* self) {
  Note("old");
  self->StopAllRoutines();
  self->StartRoutine(Pair("new"));
  co_await NextFrame;
  Note("old resumed");
}

TEST_F(RoutineTest, StoppingAllThenStartingAgainInTheSameStepWorks) {
  owner->StartRoutine(Restarter(owner));
  Frames(2);
  EXPECT_EQ(Journal(), (Strings{"old", "new a", "new b"}));
}

Routine Child(std::string name, int frames) {
  Note(name + " starts");
  for (int i = 0; i < frames; ++i) co_await NextFrame;
  Note(name + " ends");
}

Routine Parent(int childFrames) {
  Note("parent starts");
  // Calling Child only creates the routine. Its body starts when the parent awaits it, and the
  // move hands it over.
  Routine child = Child("child", childFrames);
  co_await std::move(child);
  Note("parent goes on");
  co_await NextFrame;
  Note("parent ends");
}

// With 2 frames the child's first wait ends in frame 1 without a note, so the journal stays at 2
// entries. In frame 2 the child ends and the parent goes on within that same frame, and frame 3
// ends the parent.
TEST_F(RoutineTest, AwaitingARoutineStartsItAtOnceAndGoesOnWhenItEnds) {
  owner->StartRoutine(Parent(2));
  EXPECT_EQ(Journal(), (Strings{"parent starts", "child starts"}));
  Frame();
  EXPECT_EQ(Journal().size(), 2u);
  Frame();
  EXPECT_EQ(Journal(), (Strings{"parent starts", "child starts", "child ends", "parent goes on"}));
  Frame();
  EXPECT_EQ(Journal().back(), "parent ends");
  EXPECT_EQ(owner->RoutineCount(), 0u);
}

// All four notes are there before any frame runs, so a child that ends during its start must not
// cost the parent a frame.
TEST_F(RoutineTest, AwaitingARoutineThatNeverWaitsGoesOnAtOnce) {
  owner->StartRoutine(Parent(0));
  EXPECT_EQ(Journal(), (Strings{"parent starts", "child starts", "child ends", "parent goes on"}));
}

// The child counts as a routine of its own. It runs to its end in frame 2, and nothing tries to
// resume the parent that was waiting for it.
TEST_F(RoutineTest, StoppingAnAwaitingRoutineLeavesTheAwaitedOneToFinish) {
  RoutineHandle parent = owner->StartRoutine(Parent(2));
  owner->StopRoutine(parent);
  EXPECT_FALSE(parent.IsRunning());
  Frames(4);
  EXPECT_EQ(Journal(), (Strings{"parent starts", "child starts", "child ends"}));
  EXPECT_EQ(owner->RoutineCount(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsAnAwaitingRoutineAndTheAwaitedOne) {
  owner->StartRoutine(Parent(2));
  owner->Owner().SetActive(false);
  EXPECT_EQ(owner->RoutineCount(), 0u);
  // Activating the object again does not bring stopped routines back, so the journal must not grow
  // in the frames that follow.
  owner->Owner().SetActive(true);
  Frames(4);
  EXPECT_EQ(Journal(), (Strings{"parent starts", "child starts"}));
}

// Goes on to an await after it has been stopped in the same step. "child starts" must stay out of
// the journal, and the scheduler must be left with no routine from either of the two.
Routine StopsThenAwaits(Component* self) {
  Note("step");
  self->StopAllRoutines();
  Routine child = Child("child", 1);
  co_await std::move(child);
  Note("resumed");
}

TEST_F(RoutineTest, AStoppedRoutineStartsNothingItAwaits) {
  owner->StartRoutine(StopsThenAwaits(owner));
  Frames(3);
  EXPECT_EQ(Journal(), (Strings{"step"}));
  EXPECT_EQ(RoutineScheduler::Instance().Count(), 0u);
}

Routine Waiter(RoutineHandle other) {
  WaitFor w(other);
  co_await w;
  Note("waiter goes on");
}

// Runs its first step nested inside the parent's await, so the deactivation hits the parent at the
// moment it is being suspended.
Routine ChildThatStopsTheOwner(Component* self) {
  Note("child");
  self->Owner().SetActive(false);
  co_await NextFrame;
  Note("child resumed");
}

Routine ParentOfAStopper(Component* self) {
  Routine child = ChildThatStopsTheOwner(self);
  co_await std::move(child);
  Note("parent goes on");
}

TEST_F(RoutineTest, AnAwaitedRoutineThatStopsTheOwnerEndsTheAwaitingOneToo) {
  owner->StartRoutine(ParentOfAStopper(owner));
  // The owner is active again before the frames run, so silence afterwards comes from the routines
  // having ended and not from an inactive owner.
  owner->Owner().SetActive(true);
  Frames(2);
  EXPECT_EQ(Journal(), (Strings{"child"}));
  EXPECT_EQ(RoutineScheduler::Instance().Count(), 0u);
}

TEST_F(RoutineTest, WaitForAnotherRoutine) {
  RoutineHandle worker = owner->StartRoutine(Steps("w", 2));
  owner->StartRoutine(Waiter(worker));
  // The worker ends in the second frame. The third leaves room for the waiter, since the list
  // fixes the order of the notes but not the frame in which the waiter goes on.
  Frames(3);
  EXPECT_EQ(Journal(), (Strings{"w0", "w1", "w end", "waiter goes on"}));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsALoggedNoOp) {
  LogRecorder log;
  // The probe sits under an inactive Box, so being inactive through a parent is enough. Not even
  // the first step runs, and the empty handle can still be asked IsRunning.
  Probe* sleeper = MakeProbe("Sleeper", Make("Box", nullptr, false));
  RoutineHandle h = sleeper->StartRoutine(Pair("never"));
  EXPECT_FALSE(h);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(sleeper->RoutineCount(), 0u);
  EXPECT_TRUE(log.Has("Box/Sleeper", LogLevel::Warning));
  Frames(2);
  EXPECT_TRUE(Journal().empty());
}

TEST_F(RoutineTest, StartingOnADisabledComponentOfAnActiveObjectRuns) {
  owner->SetEnabled(false);
  Journal().clear();
  owner->StartRoutine(Pair("r"));
  Frame();
  EXPECT_EQ(Journal(), (Strings{"r a", "r b"}));
}

// A component whose routines and methods are described, so they can be started by name.
class TestBlinker : public Component {
 public:
  int clicks = 0;
  Routine Blink() {
    Note("blink on");
    co_await NextFrame;
    Note("blink off");
  }
  void Click() { ++clicks; }
  static void Describe(Schema<TestBlinker>& s) {
    // One table holds both kinds: StartRoutine by name starts the Routine that Blink returns,
    // while Click is simply called.
    s.Method("Blink", &TestBlinker::Blink).Method("Click", &TestBlinker::Click);
  }
};
FARM_REGISTER_COMPONENT(TestBlinker);

TEST_F(RoutineTest, StartRoutineByName) {
  auto* b = Make("Lamp")->AddComponent<TestBlinker>();
  RoutineHandle h = b->StartRoutine("Blink");
  EXPECT_TRUE(h.IsRunning());
  EXPECT_EQ(Journal(), (Strings{"blink on"}));
  Frame();
  EXPECT_EQ(Journal(), (Strings{"blink on", "blink off"}));

  b->StartRoutine("Click");
  EXPECT_EQ(b->clicks, 1) << "a plain method is called";

  LogRecorder log;
  // An unknown name gives back an empty handle and logs an error. It does not throw, although no
  // NonFatalFaults is in place here.
  EXPECT_FALSE(b->StartRoutine("Missing"));
  EXPECT_TRUE(log.Has("'Missing' not found on TestBlinker of 'Lamp'", LogLevel::Error));
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutines) {
  Probe* p = MakeProbe("Doomed");
  int ticks = 0;
  p->StartRoutine(CountFrames(&ticks));
  Destroy(&p->Owner());
  Frame();
  // Read after the frame that follows Destroy, so the test leaves open whether a last tick falls
  // in that frame and insists only that none come later.
  int after = ticks;
  Frames(3);
  EXPECT_EQ(ticks, after);
  EXPECT_EQ(RoutineScheduler::Instance().Count(), 0u);
}

Routine Thrower() {
  Note("before");
  co_await NextFrame;
  throw std::runtime_error("broken step");
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
  // Without this the throw would leave Frame as a FatalFault and the later frames would not run.
  NonFatalFaults nonFatal;
  LogRecorder log;
  Probe* p = MakeProbe("Thrower", Make("Box"));
  p->StartRoutine(Thrower());
  int ticks = 0;
  p->StartRoutine(CountFrames(&ticks));
  Frames(3);
  EXPECT_EQ(ticks, 3) << "the other routine goes on";
  EXPECT_EQ(p->RoutineCount(), 1u);
  auto lines = log.Find("broken step", LogLevel::Error);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Box/Thrower"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Probe"), std::string::npos) << lines[0];
}

// Wait conditions that throw once armed (the first check of an external wait happens as it is
// awaited, inside the routine's own step).
struct ConditionFault {
  bool armed = false;
  bool standard = true;  // a std::exception, or something else
  bool operator()() const {
    if (!armed) return false;
    if (standard) throw std::runtime_error("condition broke");
    throw 42;
  }
};

// The lambdas copy the pointer and not the fault, so the fault must outlive the wait.
Routine WaitOnCondition(bool external, const ConditionFault* fault) {
  Note("waiting");
  if (external) {
    ExternalWait wait{[fault] { return (*fault)(); }};
    co_await wait;
  } else {
    Until until([fault] { return (*fault)(); });
    co_await until;
  }
  Note("resumed");
}

struct ConditionCase {
  const char* name;
  bool external;
  bool standard;
  const char* message;
};
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

class ConditionFaultTest : public RoutineTest, public ::testing::WithParamInterface<ConditionCase> {
 protected:
  // The fault is armed only after the routine has started and one frame has passed, so the throw
  // comes from a later check and not from the first one inside the routine's own step. That frame
  // also brings ticks to 1.
  void SetUp() override {
    RoutineTest::SetUp();
    fault.standard = GetParam().standard;
    waiter = MakeProbe("Waiter", Make("Box"));
    routine = waiter->StartRoutine(WaitOnCondition(GetParam().external, &fault));
    waiter->StartRoutine(CountFrames(&ticks));
    Frame();
    fault.armed = true;
  }
  ConditionFault fault;
  Probe* waiter = nullptr;
  RoutineHandle routine;
  int ticks = 0;
};

TEST_P(ConditionFaultTest, IsReportedWithPathAndTypeAndEndsTheRoutine) {
  NonFatalFaults nonFatal;
  LogRecorder log;
  // Read before HasExternalWaits is asked, so a report made during that call is counted too. ticks
  // ends at 4: 1 from SetUp and 3 from the frames below.
  size_t faults = Engine::FaultCount();
  EXPECT_FALSE(RoutineScheduler::Instance().HasExternalWaits()) << "a faulty wait waits no more";
  Frames(3);
  EXPECT_FALSE(routine.IsRunning());
  EXPECT_EQ(JournalOf("resumed").size(), 0u)
      << "a condition that throws is not a wait that is over";
  EXPECT_EQ(ticks, 4) << "the owner's other routine goes on";
  EXPECT_EQ(Engine::FaultCount(), faults + 1) << "reported once";
  auto lines = log.Find("Exception in Probe.wait condition on 'Box/Waiter'", LogLevel::Error);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(GetParam().message), std::string::npos) << lines[0];
}

// ticks is 1 after SetUp and 3 at the end, so the two later frames add one each and the frame that
// throws adds none.
TEST_P(ConditionFaultTest, FailsTheTestUnderFatalFaults) {
  EXPECT_THROW(Frame(), FatalFault);
  EXPECT_FALSE(routine.IsRunning());
  Frames(2);
  EXPECT_EQ(JournalOf("resumed").size(), 0u);
  EXPECT_EQ(ticks, 3) << "the frames after the fault run";
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionFaultTest,
    ::testing::Values(ConditionCase{"Until", false, true, "condition broke"},
                      ConditionCase{"UntilThrowingAnInt", false, false, "unknown exception"},
                      ConditionCase{"External", true, true, "condition broke"},
                      ConditionCase{"ExternalThrowingAnInt", true, false, "unknown exception"}),
    [](const auto& info) { return std::string(info.param.name); });

// Overloads of Child and Parent chosen by the pointer argument. The child's note must not appear,
// since a condition that throws ends the routine without resuming it.
Routine Child(const ConditionFault* fault) {
  Until until([fault] { return (*fault)(); });
  co_await until;
  Note("child resumed");
}
Routine Parent(const ConditionFault* fault) {
  Routine child = Child(fault);
  co_await std::move(child);
  Note("parent goes on");
}

TEST_F(RoutineTest, AParentGoesOnWhenTheChildItAwaitsFaultsInItsCondition) {
  NonFatalFaults nonFatal;
  LogRecorder log;
  ConditionFault fault;
  owner->StartRoutine(Parent(&fault));
  Frame();
  fault.armed = true;
  Frames(3);
  // For the parent, a child that ended in a fault has ended like any other, so it is resumed and
  // not left waiting.
  EXPECT_EQ(Journal(), (Strings{"parent goes on"}));
  EXPECT_EQ(owner->RoutineCount(), 0u);
}

// The token lives in the coroutine frame as a parameter, so its use count tells whether that frame
// still exists.
Routine HoldToken([[maybe_unused]] std::shared_ptr<int> token) {
  while (true) co_await NextFrame;
}
Routine ThrowOnSecondStep() {
  co_await NextFrame;
  throw std::runtime_error("fatal step");
}

TEST_F(RoutineTest, AFatalFaultEndsItsRoutineAndTheSchedulerStillFreesStoppedOnes) {
  Probe* p = MakeProbe("Fragile");
  RoutineHandle bad = p->StartRoutine(ThrowOnSecondStep());
  EXPECT_THROW(Frame(), FatalFault);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_EQ(p->RoutineCount(), 0u);
  auto token = std::make_shared<int>(0);
  RoutineHandle held = owner->StartRoutine(HoldToken(token));
  Frame();
  owner->StopRoutine(held);
  // No frame runs between the stop and this check, so the stop itself must free the coroutine. A
  // count of 1 leaves just the test's own pointer, even after an earlier exception has passed
  // through the scheduler.
  EXPECT_EQ(token.use_count(), 1) << "the stopped routine's frame is freed";
}

}  // namespace
}  // namespace platform
