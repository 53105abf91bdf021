/*
 * Checks how an event calls its design-time entries and run-time listeners, and what becomes of
 * exceptions thrown inside engine callbacks. The event cases fill an event with entries built by
 * Entry, invoke it and compare the shared journal, which targets and listeners write through Note.
 * The fault cases create NonFatalFaults and LogRecorder first, so a throw becomes an error line
 * and the frame goes on; without NonFatalFaults the fault leaves Frame as a FatalFault. The
 * fixture's constructor empties the journal, so no case sees another's lines.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "CoreFixture.h"
#include "platform/core/Schema.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using testing::CoreTest;
using testing::Journal;
using testing::LogRecorder;
using testing::NonFatalFaults;
using testing::Note;
using testing::Probe;
using Strings = std::vector<std::string>;

// A target of design-time entries.
class TestTarget : public Component {
 public:
  void Hit() { Note(Owner().Name + ".Hit"); }
  void Count(int n) { Note(Owner().Name + ".Count(" + std::to_string(n) + ")"); }
  // A null object is written as "null", so the call still shows in the journal.
  void Take(GameObject* g) { Note(Owner().Name + ".Take(" + (g ? g->Name : "null") + ")"); }
  void Break() { throw std::runtime_error("target broke"); }
  // Entry looks methods up by these names, so a method left out here could not be resolved for an
  // entry.
  static void Describe(Schema<TestTarget>& s) {
    s.Method("Hit", &TestTarget::Hit)
        .Method("Count", &TestTarget::Count)
        .Method("Take", &TestTarget::Take)
        .Method("Break", &TestTarget::Break);
  }
};
FARM_REGISTER_COMPONENT(TestTarget);

// Fills in an entry by hand, including the method resolved from the target's registered type. The
// target must not be null, as it is dereferenced to find that type. A monostate argument stands
// for none and leaves HasArgument false.
EventEntry Entry(Component* target, const char* method, Value arg = std::monostate{},
                 float delay = 0) {
  EventEntry e;
  e.Target = Handle<Object>(target);
  e.Method = method;
  e.Resolved = TypeRegistry::Instance().Of(*target)->FindMethod(method);
  e.HasArgument = !std::holds_alternative<std::monostate>(arg);
  e.Argument = std::move(arg);
  e.Delay = delay;
  return e;
}

class EventTest : public CoreTest {
 protected:
  void SetUp() override {
    GoLive();
    a = Make("A")->AddComponent<TestTarget>();
    b = Make("B")->AddComponent<TestTarget>();
  }
  TestTarget* a = nullptr;
  TestTarget* b = nullptr;
};

TEST_F(EventTest, EntriesRunBeforeListenersInOrder) {
  PlainEvent ev;
  ev.Entries = {Entry(a, "Hit"), Entry(b, "Count", 3)};
  ev.AddListener([] { Note("listener 1"); });
  ev.AddListener([] { Note("listener 2"); });
  ev.Invoke();
  EXPECT_EQ(Journal(), (Strings{"A.Hit", "B.Count(3)", "listener 1", "listener 2"}));
}

TEST_F(EventTest, AnEntryWithoutArgumentTakesTheEventsOwn) {
  SceneObjectEvent ev;
  GameObject* fixed = Make("Fixed");
  // The first entry has no argument and receives B, the object given to Invoke; the second keeps
  // its fixed one although Invoke passes B.
  ev.Entries = {Entry(a, "Take"), Entry(b, "Take", Handle<Object>(fixed))};
  ev.Invoke(&b->Owner());
  EXPECT_EQ(Journal(), (Strings{"A.Take(B)", "B.Take(Fixed)"}));
}

TEST_F(EventTest, ACallbackRemovingAllListenersLeavesThisInvocationWhole) {
  PlainEvent ev;
  ev.Entries = {Entry(a, "Hit")};
  // Empties the listener list while Invoke is still going through it; the second listener must run
  // in this round all the same.
  ev.AddListener([&ev] {
    Note("remover");
    ev.RemoveAllListeners();
  });
  ev.AddListener([] { Note("second"); });
  ev.Invoke();
  EXPECT_EQ(Journal(), (Strings{"A.Hit", "remover", "second"}));
  EXPECT_EQ(ev.ListenerCount(), 0u);

  Journal().clear();
  ev.Invoke();
  EXPECT_EQ(Journal(), (Strings{"A.Hit"})) << "design-time entries stay";
}

TEST_F(EventTest, ListenersAddedDuringInvokeRunFromTheNextInvoke) {
  PlainEvent ev;
  ev.AddListener([&ev] {
    Note("adder");
    ev.AddListener([] { Note("added"); });
  });
  ev.Invoke();
  EXPECT_EQ(Journal(), (Strings{"adder"}));
  Journal().clear();
  // Runs the listener added by the first Invoke and adds one more, which has to wait in turn, so
  // "added" appears once and not twice.
  ev.Invoke();
  EXPECT_EQ(Journal(), (Strings{"adder", "added"}));
}

TEST_F(EventTest, RemovingOneListener) {
  PlainEvent ev;
  // The number returned by AddListener is what RemoveListener takes to find the listener again.
  int first = ev.AddListener([] { Note("first"); });
  ev.AddListener([] { Note("second"); });
  ev.RemoveListener(first);
  ev.Invoke();
  EXPECT_EQ(Journal(), (Strings{"second"}));
}

TEST_F(EventTest, ADelayedEntryRunsThatManyScaledSecondsLater) {
  PlainEvent ev;
  // B has no delay and runs inside Invoke, ahead of A although it is later in the list. Four
  // frames of 0.1 s reach 0.4 s, and the fifth reaches A's 0.5 s.
  ev.Entries = {Entry(a, "Hit", std::monostate{}, 0.5f), Entry(b, "Hit")};
  ev.Invoke();
  EXPECT_EQ(Journal(), (Strings{"B.Hit"}));
  for (int i = 0; i < 4; ++i) Frame(0.1);
  EXPECT_EQ(Journal(), (Strings{"B.Hit"}));
  Frame(0.1);
  EXPECT_EQ(Journal(), (Strings{"B.Hit", "A.Hit"}));
}

TEST_F(EventTest, EntriesOfGoneTargetsAreSkipped) {
  PlainEvent ev;
  ev.Entries = {Entry(a, "Hit"), Entry(b, "Hit"), Entry(a, "Hit", std::monostate{}, 0.2f)};
  Destroy(&a->Owner());
  // Destruction takes effect at the end of a frame, so one has to pass before A is really gone.
  Frame();
  ev.Invoke();
  // Runs on for a while, so that A's delayed entry would have its chance to show up if it had been
  // kept.
  Frames(20);
  EXPECT_EQ(Journal(), (Strings{"B.Hit"}));
}

TEST_F(EventTest, AFaultyCallbackIsLoggedAndTheOthersRun) {
  NonFatalFaults nonFatal;
  LogRecorder log;
  PlainEvent ev;
  ev.Entries = {Entry(a, "Break"), Entry(b, "Hit")};
  ev.AddListener([] { throw std::runtime_error("listener broke"); });
  ev.AddListener([] { Note("last"); });
  ev.Invoke();
  EXPECT_EQ(Journal(), (Strings{"B.Hit", "last"}));
  auto lines = log.Find("target broke", LogLevel::Error);
  ASSERT_EQ(lines.size(), 1u);
  // An entry knows its target, so the line carries type, method and object; the listener below is
  // looked up by its message alone.
  EXPECT_NE(lines[0].find("TestTarget.Break on 'A'"), std::string::npos) << lines[0];
  EXPECT_TRUE(log.Has("listener broke", LogLevel::Error));
}

// Faults escaping engine callbacks when faults are not fatal (as in the game).
class FaultTest : public CoreTest {};

TEST_F(FaultTest, AnUpdateThatThrowsIsLoggedWithPathAndTypeAndTheFrameGoesOn) {
  NonFatalFaults nonFatal;
  LogRecorder log;
  Probe* bad = MakeProbe("Bad", Make("Box"));
  Probe* good = MakeProbe("Good");
  bad->onUpdate = [](Probe&) { throw std::runtime_error("update broke"); };
  GoLive();
  // Compared as a difference, so faults counted before this point do not matter: three frames with
  // one throw each add 3.
  size_t faults = Engine::FaultCount();
  Frames(3);
  EXPECT_EQ(good->updates, 3);
  EXPECT_EQ(bad->updates, 3) << "the faulty component is called again next frame";
  EXPECT_EQ(Engine::FaultCount(), faults + 3);
  auto lines = log.Find("update broke", LogLevel::Error);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("Probe.Update on 'Box/Bad'"), std::string::npos) << lines[0];
}

TEST_F(FaultTest, AFaultInOnEnableDoesNotStopTheRestOfTheActivation) {
  NonFatalFaults nonFatal;
  LogRecorder log;
  GameObject* root = Make("Root");
  Probe* first = root->AddComponent<Probe>();
  first->onEnable = [](Probe&) { throw std::runtime_error("enable broke"); };
  MakeProbe("Kid", root);
  GoLive();
  // Root's OnEnable runs before Kid is reached, so an awake Kid shows that the activation went on
  // after the throw.
  EXPECT_TRUE(root->Find("Kid")->GetComponent<Probe>()->Awoken());
  EXPECT_TRUE(log.Has("Probe.OnEnable on 'Root': enable broke", LogLevel::Error));
}

// There is no NonFatalFaults here, so the exception comes out of Frame as a FatalFault.
TEST_F(FaultTest, FatalFaultsPassTheBoundary) {
  Probe* bad = MakeProbe("Bad");
  bad->onUpdate = [](Probe&) { throw std::runtime_error("update broke"); };
  GoLive();
  EXPECT_THROW(Frame(), FatalFault);
}

TEST_F(FaultTest, AQueuedActionThatThrowsIsLogged) {
  NonFatalFaults nonFatal;
  LogRecorder log;
  GoLive();
  MainThread::Enqueue([] { throw std::runtime_error("queued broke"); });
  // Shows that a throwing action does not take the rest of the queue down with it.
  MainThread::Enqueue([] { Note("next queued"); });
  Frame();
  EXPECT_EQ(Journal(), (Strings{"next queued"}));
  EXPECT_TRUE(log.Has("queued broke", LogLevel::Error));
}

TEST_F(FaultTest, SomethingThrownThatIsNoStandardExceptionIsReportedToo) {
  NonFatalFaults nonFatal;
  LogRecorder log;
  GoLive();
  PlainEvent ev;
  // An int has no what() to quote, so the log says "unknown exception": once for this listener and
  // once for the queued action, two lines in all.
  ev.AddListener([] { throw 42; });
  ev.AddListener([] { Note("next listener"); });
  ev.Invoke();
  MainThread::Enqueue([] { throw 42; });
  MainThread::Enqueue([] { Note("next queued"); });
  Frame();
  EXPECT_EQ(Journal(), (Strings{"next listener", "next queued"}));
  EXPECT_EQ(log.Find("unknown exception", LogLevel::Error).size(), 2u);
}

}  // namespace
}  // namespace platform
