/*
 * Checks what a Handle does when it is empty or its object is gone: Get and the bool test answer
 * quietly, while arrow and star throw a HandleFault. DeadHandleTest makes the same dead call from
 * five places the engine calls into. Its SetUp destroys the peer and runs a frame, Call arranges
 * the touch, and the next Frame carries it out. The fault then either becomes one log line naming
 * the caller or, without NonFatalFaults, ends Frame with a FatalFault.
 */
#include "platform/core/Handle.h"

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "platform/core/Event.h"
#include "platform/core/Schema.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using testing::CoreTest;
using testing::JournalOf;
using testing::LogRecorder;
using testing::NonFatalFaults;
using testing::Note;
using testing::Probe;
using Strings = std::vector<std::string>;

// Calls through its handle to a probe from the callback under test.
class HandleCaller : public Component {
 public:
  Handle<Probe> Peer;
  // Off until the Update case sets it, so frames run for other reasons do not touch the peer.
  bool callInUpdate = false;
  int calls = 0;

  void Update() override {
    if (callInUpdate) Touch();
  }
  void Touch() {
    // Counted before the handle is used, so calls shows that Touch was entered even though the
    // Note after it is not reached.
    ++calls;
    Note("touched " + Peer->Label());
  }
  static void Describe(Schema<HandleCaller>& s) { s.Method("Touch", &HandleCaller::Touch); }
};
FARM_REGISTER_COMPONENT(HandleCaller);

// Waits a frame first, so the fault arises when the engine resumes the routine and not inside
// StartRoutine. The last Note is reached only if Touch returns.
Routine TouchNextFrame(HandleCaller* caller) {
  co_await NextFrame;
  caller->Touch();
  Note("routine went on");
}

// Where the call through the dead handle is made from.
enum class From { Update, Routine, EventEntry, EventListener, QueuedAction };

struct DeadCallCase {
  const char* name;
  From from;
  const char* logged;  // the start of the boundary's line
};
// GoogleTest calls this to print the parameter, which gives the case's name instead of raw bytes.
void PrintTo(const DeadCallCase& c, std::ostream* os) { *os << c.name; }

class DeadHandleTest : public CoreTest, public ::testing::WithParamInterface<DeadCallCase> {
 protected:
  void SetUp() override {
    peer = MakeProbe("Peer");
    caller = Make("Caller", Make("Box"))->AddComponent<HandleCaller>();
    caller->Peer = peer;
    bystander = MakeProbe("Bystander");
    GoLive();
    Frame();
    Destroy(&peer->Owner());
    Frame();
    // The two checks together tell a gone object from an empty handle: the handle no longer
    // reaches anything but still counts as set.
    ASSERT_FALSE(caller->Peer);
    ASSERT_TRUE(caller->Peer.IsSet());
  }

  // Makes the call from where the case says, within the next frame.
  void Call() {
    switch (GetParam().from) {
      case From::Update:
        caller->callInUpdate = true;
        break;
      case From::Routine:
        caller->StartRoutine(TouchNextFrame(caller));
        break;
      case From::EventEntry: {
        EventEntry e;
        e.Target = Handle<Object>(caller);
        e.Method = "Touch";
        e.Resolved = TypeRegistry::Instance().Of(*caller)->FindMethod("Touch");
        event.Entries = {e};
        // Invoke is queued so that it runs within Frame. Called directly it would throw out of
        // Call, which the fatal test makes outside its try block.
        MainThread::Enqueue([this] { event.Invoke(); });
        break;
      }
      case From::EventListener:
        event.AddListener([this] { caller->Touch(); });
        MainThread::Enqueue([this] { event.Invoke(); });
        break;
      case From::QueuedAction:
        MainThread::Enqueue([this] { caller->Touch(); });
        break;
    }
  }

  Probe* peer = nullptr;
  HandleCaller* caller = nullptr;
  Probe* bystander = nullptr;
  PlainEvent event;
};

TEST_P(DeadHandleTest, IsReportedWithTheCallersPathAndTypeAndTheGameGoesOn) {
  NonFatalFaults nonFatal;
  LogRecorder log;
  size_t faults = Engine::FaultCount();
  int updates = bystander->updates;
  Call();
  Frame();
  EXPECT_EQ(caller->calls, 1);
  EXPECT_EQ(Engine::FaultCount(), faults + 1);
  auto lines = log.Find("call through a Handle<Probe> whose object is gone", LogLevel::Error);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(GetParam().logged), std::string::npos) << lines[0];
  EXPECT_EQ(JournalOf("touched"), Strings{}) << "the call ends at the dead handle";
  EXPECT_EQ(JournalOf("routine went on"), Strings{});
  // In the Update case callInUpdate is still true, so this frame faults once more; that is why
  // calls, faults and log lines are checked before it.
  Frame();
  EXPECT_EQ(bystander->updates, updates + 2) << "the game goes on";
}

TEST_P(DeadHandleTest, FailsTheTestUnderFatalFaults) {
  Call();
  try {
    Frame();
    ADD_FAILURE() << "no fault";
  } catch (const FatalFault& f) {
    EXPECT_NE(std::string(f.what()).find("Handle<Probe>"), std::string::npos) << f.what();
  }
  // Otherwise the Update case would throw again in the last frame.
  caller->callInUpdate = false;
  // Read only after the fault, as the exception may have ended that frame before the bystander's
  // Update.
  int updates = bystander->updates;
  Frame();
  EXPECT_EQ(bystander->updates, updates + 1);
}

// Update, routine and entry faults belong to a known component and are logged with its type and
// path. A plain listener or queued action has no component, so a question mark stands in its
// place.
INSTANTIATE_TEST_SUITE_P(
    Callers, DeadHandleTest,
    ::testing::Values(
        DeadCallCase{"Update", From::Update, "Exception in HandleCaller.Update on 'Box/Caller'"},
        DeadCallCase{"Routine", From::Routine, "Exception in HandleCaller.routine on 'Box/Caller'"},
        DeadCallCase{"EventEntry", From::EventEntry,
                     "Exception in HandleCaller.Touch on 'Box/Caller'"},
        DeadCallCase{"EventListener", From::EventListener, "Exception in ?.event listener"},
        DeadCallCase{"QueuedAction", From::QueuedAction, "Exception in ?.queued action"}),
    [](const auto& info) { return std::string(info.param.name); });

class HandleTest : public CoreTest {};

TEST_F(HandleTest, GetAndTheExistenceTestNeverThrow) {
  GoLive();
  GameObject* g = Make("Gone");
  Handle<GameObject> gone(g), empty;
  Destroy(g);
  Frame();
  for (const Handle<GameObject>* h : {&gone, &empty}) {
    EXPECT_NO_THROW(EXPECT_EQ(h->Get(), nullptr));
    EXPECT_NO_THROW(EXPECT_FALSE(*h));
    // The address in g is only compared here, not followed, since its object is gone by now.
    EXPECT_FALSE(*h == g);
  }
}

TEST_F(HandleTest, ArrowAndStarReachALiveObjectAndThrowOnEmptyOrGoneOnes) {
  GoLive();
  GameObject* g = Make("Live");
  Handle<GameObject> live(g), empty, gone(Make("Gone"));
  Destroy(gone.Get());
  Frame();
  EXPECT_EQ(live->Name, "Live");
  EXPECT_EQ(&*live, g);
  struct Case {
    const Handle<GameObject>* handle;
    const char* message;
  };
  for (const Case& c : {Case{&empty, "call through an empty Handle<GameObject>"},
                        Case{&gone, "call through a Handle<GameObject> whose object is gone"}}) {
    SCOPED_TRACE(c.message);
    try {
      (void)(*c.handle)->Name;
      ADD_FAILURE() << "-> did not throw";
    } catch (const HandleFault& f) {
      EXPECT_STREQ(f.what(), c.message);
    }
    // The first star goes from the pointer to the Handle, the second is the Handle's own operator,
    // which must throw.
    EXPECT_THROW((void)**c.handle, HandleFault);
  }
}

}  // namespace
}  // namespace platform
