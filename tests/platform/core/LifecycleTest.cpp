/*
 * Checks when and in what order components get their calls: Awake and OnEnable on activation,
 * Start and Update in frames, OnDisable and OnDestroy on the way out. Most cases build a tree, go
 * live, change it through SetActive, SetEnabled, SetParent or Destroy, and run frames. Probes
 * write their calls to the shared journal, which is compared whole or by prefix through JournalOf.
 * Many cases clear it first to drop the lines of their setup, and hooks on a probe let a case
 * change the tree from inside a callback.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform {
namespace {

using testing::CoreTest;
using testing::Journal;
using testing::JournalOf;
using testing::Note;
using testing::Probe;
using Strings = std::vector<std::string>;

class LifecycleTest : public CoreTest {};

TEST_F(LifecycleTest, GoActivatesParentFirstAndEachObjectCompletely) {
  GameObject* root = Make("Root");
  root->AddComponent<Probe>();
  MakeProbe("A", root);
  MakeProbe("A1", root->Find("A"));
  MakeProbe("B", root);
  EXPECT_TRUE(Journal().empty()) << "nothing runs before the scene goes live";

  GoLive();
  // Each object gets Awake and OnEnable together before its children are visited, and A's child
  // comes before A's sibling B.
  EXPECT_EQ(Journal(), (Strings{"Root.Awake", "Root.OnEnable", "A.Awake", "A.OnEnable", "A1.Awake",
                                "A1.OnEnable", "B.Awake", "B.OnEnable"}));
}

TEST_F(LifecycleTest, SetActiveIsSynchronousBothWays) {
  GameObject* root = Make("Root");
  root->AddComponent<Probe>();
  MakeProbe("Kid", root);
  GoLive();
  Journal().clear();

  root->SetActive(false);
  EXPECT_EQ(Journal(), (Strings{"Root.OnDisable", "Kid.OnDisable"}));
  // Only the state in the hierarchy changes. Kid's own flag stays set, which is why it comes back
  // together with Root.
  EXPECT_FALSE(root->Find("Kid")->ActiveInHierarchy());
  EXPECT_TRUE(root->Find("Kid")->ActiveSelf());

  Journal().clear();
  root->SetActive(true);
  EXPECT_EQ(Journal(), (Strings{"Root.OnEnable", "Kid.OnEnable"})) << "Awake runs only once";
}

// What an earlier callback does to objects the traversal has not reached yet.
struct ReachCase {
  const char* name;
  // Runs inside Root's OnEnable (first component of the tree).
  void (*act)(GameObject& root);
  Strings expected;
};
// GoogleTest calls this to print the case, which shows its name in place of raw bytes.
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class ActivationReachTest : public LifecycleTest,
                            public ::testing::WithParamInterface<ReachCase> {};

// The hook runs in Root's first OnEnable, before Root's second component and all the children have
// been reached, so each case shows how a change made there affects the rest of the walk.
TEST_P(ActivationReachTest, EachChildIsCheckedWhenReached) {
  const ReachCase& c = GetParam();
  GameObject* root = Make("Root");
  Probe* rp = root->AddComponent<Probe>();
  Probe* second = root->AddComponent<Probe>();
  // Both probes sit on Root and would write the same name without a label.
  second->label = "Root2";
  MakeProbe("A", root);
  MakeProbe("B", root);
  // Starts inactive, so it appears only in the case that activates it.
  MakeProbe("Later", root, false);
  // Copies the bare function pointer into the hook, which then needs nothing from the parameter.
  rp->onEnable = [act = c.act](Probe& p) { act(p.Owner()); };

  GoLive();
  EXPECT_EQ(Journal(), c.expected);
}

// A change made in the hook takes effect at once. Activating Later or moving A to the top level
// runs their calls before Root2's, and the walk does not repeat them. Disabling Root2 takes away
// its OnEnable but not its Awake. When Root deactivates itself, its own OnDisable follows and
// neither Root2 nor any child is woken.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivationReachTest,
    ::testing::Values(
        ReachCase{"DeactivateLaterChild",
                  [](GameObject& r) { r.Find("B")->SetActive(false); },
                  {"Root.Awake", "Root.OnEnable", "Root2.Awake", "Root2.OnEnable", "A.Awake",
                   "A.OnEnable"}},
        ReachCase{"ActivateLaterInactiveChild",
                  [](GameObject& r) { r.Find("Later")->SetActive(true); },
                  {"Root.Awake", "Root.OnEnable", "Later.Awake", "Later.OnEnable", "Root2.Awake",
                   "Root2.OnEnable", "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}},
        ReachCase{"DisableLaterComponent",
                  [](GameObject& r) { r.GetComponents<Probe>()[1]->SetEnabled(false); },
                  {"Root.Awake", "Root.OnEnable", "Root2.Awake", "A.Awake", "A.OnEnable", "B.Awake",
                   "B.OnEnable"}},
        ReachCase{"DeactivateSelf",
                  [](GameObject& r) { r.SetActive(false); },
                  {"Root.Awake", "Root.OnEnable", "Root.OnDisable"}},
        ReachCase{"MoveEarlierChildAway",
                  [](GameObject& r) { r.Find("A")->SetParent(nullptr); },
                  {"Root.Awake", "Root.OnEnable", "A.Awake", "A.OnEnable", "Root2.Awake",
                   "Root2.OnEnable", "B.Awake", "B.OnEnable"}}),
    [](const auto& info) { return std::string(info.param.name); });

// When A leaves, B moves up into A's place in Root's list. A walk that simply stepped on to the
// next index would pass over B.
TEST_F(LifecycleTest, ChildThatLeavesDuringActivationDoesNotHideItsSibling) {
  GameObject* root = Make("Root");
  GameObject* other = Make("Other", nullptr, false);
  Probe* a = MakeProbe("A", root);
  MakeProbe("B", root);
  a->onEnable = [other](Probe& p) { p.Owner().SetParent(other); };

  GoLive();
  GameObject* b = root->Find("B");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->ActiveInHierarchy());
  EXPECT_EQ(JournalOf("B."), (Strings{"B.Awake", "B.OnEnable"}));
  // A now stands under an inactive object, so it has to end up inactive although it was enabled a
  // moment before.
  EXPECT_FALSE(other->Find("A")->ActiveInHierarchy());
}

TEST_F(LifecycleTest, ChildThatLeavesDuringDeactivationDoesNotKeepItsSiblingActive) {
  GameObject* root = Make("Root");
  GameObject* other = Make("Other");
  Probe* a = MakeProbe("A", root);
  MakeProbe("B", root);
  GoLive();
  // The same shift in the child list as during activation, now on the way down: B must still be
  // told that it is disabled.
  a->onDisable = [other](Probe& p) { p.Owner().SetParent(other); };
  Journal().clear();

  root->SetActive(false);
  GameObject* b = root->Find("B");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->ActiveInHierarchy());
  EXPECT_EQ(JournalOf("B."), (Strings{"B.OnDisable"}));
}

TEST_F(LifecycleTest, AwakeRunsOnceWhenFirstActiveInHierarchy) {
  GameObject* hidden = Make("Hidden", nullptr, false);
  Probe* h = hidden->AddComponent<Probe>();
  GameObject* under = Make("Under", hidden);  // active itself, but its parent is not
  Probe* u = under->AddComponent<Probe>();
  GoLive();
  EXPECT_FALSE(h->Awoken());
  EXPECT_FALSE(u->Awoken());
  EXPECT_TRUE(Journal().empty());

  // Going on, off and on again gives two OnEnable calls but a single Awake. Under follows each
  // step although its own flag is never touched.
  hidden->SetActive(true);
  hidden->SetActive(false);
  hidden->SetActive(true);
  EXPECT_EQ(JournalOf("Hidden."),
            (Strings{"Hidden.Awake", "Hidden.OnEnable", "Hidden.OnDisable", "Hidden.OnEnable"}));
  EXPECT_EQ(JournalOf("Under."),
            (Strings{"Under.Awake", "Under.OnEnable", "Under.OnDisable", "Under.OnEnable"}));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdate) {
  MakeProbe("P");
  GoLive();
  Journal().clear();
  Frames(3);
  EXPECT_EQ(Journal(), (Strings{"P.Start", "P.Update", "P.Update", "P.Update"}));
}

TEST_F(LifecycleTest, StartWaitsWhileTheObjectIsInactive) {
  Probe* p = MakeProbe("P");
  GoLive();
  // Turned off before the first frame, so Start is still due and has to be held back.
  p->Owner().SetActive(false);
  Frames(2);
  EXPECT_FALSE(p->Started());

  p->Owner().SetActive(true);
  EXPECT_FALSE(p->Started()) << "Start waits for the next frame";
  Frame();
  // Among the probe's calls only Start begins with S, so this prefix leaves Update and the rest
  // out.
  EXPECT_EQ(JournalOf("P.S"), (Strings{"P.Start"}));
  EXPECT_EQ(p->updates, 1);
  p->Owner().SetActive(false);
  p->Owner().SetActive(true);
  Frame();
  EXPECT_EQ(JournalOf("P.S"), (Strings{"P.Start"}));
}

TEST_F(LifecycleTest, StartWaitsWhileTheComponentIsDisabled) {
  Probe* p = MakeProbe("P");
  p->SetEnabled(false);
  GoLive();
  Frames(2);
  EXPECT_FALSE(p->Started());
  // Awake depends on the object being active, while Start also needs the component enabled.
  EXPECT_TRUE(p->Awoken()) << "Awake does not wait for the component to be enabled";
  p->SetEnabled(true);
  Frame();
  EXPECT_TRUE(p->Started());
  EXPECT_EQ(p->updates, 1);
}

TEST_F(LifecycleTest, ObjectsActivatedDuringAFrameStartOnTheNext) {
  Probe* spawner = MakeProbe("Spawner");
  GoLive();
  Frame();
  spawner->onUpdate = [this](Probe& p) {
    // The count is raised before the hook runs. One frame has passed already, so it is 2 in the
    // next frame and 3 in the one after, and just one object is spawned.
    if (p.updates == 2) MakeProbe("Spawned");
  };
  Journal().clear();
  Frame();
  // Awake and OnEnable run during the spawning itself, but Start and Update do not come in the
  // same frame.
  EXPECT_EQ(JournalOf("Spawned."), (Strings{"Spawned.Awake", "Spawned.OnEnable"}));
  Frame();
  EXPECT_EQ(JournalOf("Spawned."),
            (Strings{"Spawned.Awake", "Spawned.OnEnable", "Spawned.Start", "Spawned.Update"}));
}

// Adds one each time a frame resumes it and never ends by itself, so it runs until the engine
// stops it. The counter has to outlive the last resume.
Routine CountFrames(int* counter) {
  while (true) {
    co_await NextFrame;
    ++*counter;
  }
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsUpdateButNotItsRoutines) {
  Probe* p = MakeProbe("P");
  GoLive();
  int ticks = 0;
  p->StartRoutine(CountFrames(&ticks));
  Frame();
  p->SetEnabled(false);
  EXPECT_EQ(JournalOf("P.OnD"), (Strings{"P.OnDisable"}));
  Frames(3);
  EXPECT_EQ(p->updates, 1);
  // One frame while enabled and three while disabled make 4 ticks, against a single Update.
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(p->RoutineCount(), 1u);
}

TEST_F(LifecycleTest, DeactivatingAnAncestorStopsRoutinesBelowForGood) {
  GameObject* root = Make("Root");
  Probe* kid = MakeProbe("Kid", Make("Mid", root));
  GoLive();
  int ticks = 0;
  kid->StartRoutine(CountFrames(&ticks));
  Frame();
  root->SetActive(false);
  EXPECT_EQ(JournalOf("Kid.OnD"), (Strings{"Kid.OnDisable"}));
  // The routine is dropped within SetActive, without waiting for a frame, even though the object
  // turned off is two levels up.
  EXPECT_EQ(kid->RoutineCount(), 0u);
  root->SetActive(true);
  Frames(3);
  // The one tick is from the frame before the deactivation; the three frames after it add none.
  EXPECT_EQ(ticks, 1) << "a stopped routine is not resumed by reactivation";
}

TEST_F(LifecycleTest, AddComponentAtRunTime) {
  GameObject* on = Make("On");
  GameObject* off = Make("Off", nullptr, false);
  GoLive();

  Probe* a = on->AddComponent<Probe>();
  EXPECT_EQ(Journal(), (Strings{"On.Awake", "On.OnEnable"})) << "active object: at once";
  Probe* b = off->AddComponent<Probe>();
  EXPECT_EQ(JournalOf("Off."), Strings{}) << "inactive object: waits";
  // A frame passes while Off is still inactive, to show that frames alone do not wake its
  // component.
  Frame();
  EXPECT_TRUE(a->Started());
  EXPECT_FALSE(b->Awoken());

  off->SetActive(true);
  Frame();
  EXPECT_EQ(JournalOf("Off."), (Strings{"Off.Awake", "Off.OnEnable", "Off.Start", "Off.Update"}));
}

// Creates the object straight in the live scene. Find goes by the object's name, so a component
// type of the same name must not get in the way.
TEST_F(LifecycleTest, RunTimeObjectNamedAfterItsComponent) {
  GoLive();
  GameObject* g = scene().CreateObject("Probe");
  g->AddComponent<Probe>();
  EXPECT_EQ(scene().Find("Probe"), g);
  EXPECT_TRUE(g->ActiveInHierarchy());
}

// A base class and a subclass, as game components have them.
class Resettable : public Component {
 public:
  virtual int Kind() const { return 0; }
};
class Hole : public Resettable {
 public:
  int Kind() const override { return 1; }
};

TEST_F(LifecycleTest, GetComponentMatchesBaseClasses) {
  GameObject* g = Make("G");
  g->AddComponent<Probe>();
  Hole* hole = g->AddComponent<Hole>();
  EXPECT_EQ(g->GetComponent<Resettable>(), hole);
  EXPECT_EQ(g->GetComponent<Hole>(), hole);
  EXPECT_EQ(g->GetComponent<Component>(), &g->GetTransform()) << "the Transform comes first";
  // The Probe on the same object is not a Resettable and is left out of the list.
  EXPECT_EQ(g->GetComponents<Resettable>().size(), 1u);
  // Hole is already on the object, so the existing one comes back and no second one is added.
  EXPECT_EQ(&GetOrAddComponent<Hole>(*hole), hole);
}

TEST_F(LifecycleTest, FindByTypeAcrossTheScene) {
  GameObject* a = Make("A");
  Hole* visible = Make("Deep", Make("Mid", a))->AddComponent<Hole>();
  Hole* hidden = Make("Hidden", a, false)->AddComponent<Hole>();
  GoLive();

  EXPECT_EQ(scene().FindObjectOfType<Resettable>(), visible);
  // Hidden is on an inactive object and is left out unless the argument is true. With true, the
  // results follow the order of the tree.
  EXPECT_EQ(scene().FindObjectsOfType<Hole>(), (std::vector<Hole*>{visible}));
  EXPECT_EQ(scene().FindObjectsOfType<Hole>(true), (std::vector<Hole*>{visible, hidden}));
  EXPECT_EQ(scene().FindObjectOfType<Probe>(), nullptr);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  GameObject* list = Make("List");
  for (const char* n : {"A", "B", "C"}) MakeProbe(n, list);
  Probe* driver = MakeProbe("Driver");
  GoLive();
  Frame();
  Handle<GameObject> b(list->Find("B"));

  size_t seen = 0;
  driver->onUpdate = [&](Probe&) {
    // Destroying while walking the list works because Destroy only marks the child; the list keeps
    // its three entries until the frame ends.
    for (auto& child : list->Children()) {
      Destroy(child.get());
      ++seen;
    }
    EXPECT_EQ(list->Children().size(), 3u) << "nothing goes before the frame ends";
    EXPECT_TRUE(b) << "a handle still reaches an object queued for destruction";
    EXPECT_TRUE(b->IsDestroyed());
  };
  Journal().clear();
  Frame();
  EXPECT_EQ(seen, 3u);
  EXPECT_TRUE(list->Children().empty());
  EXPECT_FALSE(b);
  EXPECT_EQ(b.Get(), nullptr);
  for (const char* n : {"A", "B", "C"}) {
    // Every child still gets its Update in the frame it is destroyed in, followed by OnDisable and
    // OnDestroy.
    EXPECT_EQ(JournalOf(std::string(n) + "."),
              (Strings{std::string(n) + ".Update", std::string(n) + ".OnDisable",
                       std::string(n) + ".OnDestroy"}));
  }
}

TEST_F(LifecycleTest, DestroyTakesChildrenAndCallsOnDestroyOnlyAfterAwake) {
  GameObject* root = Make("Root");
  root->AddComponent<Probe>();
  MakeProbe("Kid", root);
  MakeProbe("Sleeper", root, false);
  GoLive();
  Frame();
  Handle<GameObject> kid(root->Find("Kid"));
  Journal().clear();

  Destroy(root);
  Frame();
  EXPECT_FALSE(kid);
  EXPECT_EQ(scene().Find("Root"), nullptr);
  EXPECT_EQ(JournalOf("Sleeper."), Strings{}) << "never awake, so no OnDestroy";
  // Destroy was called before this frame began, yet Kid is still updated in it, since the removal
  // comes at the end. Its Start ran in the earlier frame and was cleared away.
  EXPECT_EQ(JournalOf("Kid."), (Strings{"Kid.Update", "Kid.OnDisable", "Kid.OnDestroy"}));
  // The prefix keeps OnDisable and OnDestroy and drops Root's Update.
  EXPECT_EQ(JournalOf("Root.O"), (Strings{"Root.OnDisable", "Root.OnDestroy"}));
}

// The child can go by its own request or along with its parent. Both orders are tried, as neither
// may lead to a second OnDestroy.
TEST_F(LifecycleTest, DestroyingAnObjectAndItsParentInOneFrameCallsOnDestroyOnce) {
  for (bool childFirst : {true, false}) {
    Journal().clear();
    GoLive();
    GameObject* root = Make("Root");
    root->AddComponent<Probe>();
    GameObject* kid = MakeProbe("Kid", root)->GetGameObject();
    // Handles are used for the checks because both pointers lead nowhere once the frame has ended.
    Handle<GameObject> hr(root), hk(kid);
    if (childFirst) {
      Destroy(kid);
      Destroy(root);
    } else {
      Destroy(root);
      Destroy(kid);
    }
    Frame();
    EXPECT_FALSE(hr);
    EXPECT_FALSE(hk);
    EXPECT_EQ(JournalOf("Kid.OnDestroy"), (Strings{"Kid.OnDestroy"})) << childFirst;
    EXPECT_EQ(JournalOf("Root.OnDestroy"), (Strings{"Root.OnDestroy"})) << childFirst;
  }
}

TEST_F(LifecycleTest, DestroyingManySiblingsKeepsTheOthersInOrder) {
  GoLive();
  GameObject* list = Make("List");
  for (int i = 0; i < 6; ++i) Make("Item" + std::to_string(i), list);
  // The indexes do not shift between these calls, since nothing is removed before the frame ends:
  // Child(4) is still Item4 after Item1 has been marked. Marking them out of order must not
  // disturb the order of those that stay.
  Destroy(list->Child(1));
  Destroy(list->Child(4));
  Destroy(list->Child(2));
  Frame();
  Strings names;
  for (auto& c : list->Children()) names.push_back(c->Name);
  EXPECT_EQ(names, (Strings{"Item0", "Item3", "Item5"}));
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsScaledSeconds) {
  Probe* p = MakeProbe("P");
  GoLive();
  Handle<GameObject> h(&p->Owner());
  Destroy(&p->Owner(), 1.0f);
  // Nine frames of 0.1 s come to 0.9 s, just short of the delay of 1 s; the tenth frame reaches
  // it. Until then the object is not even marked as destroyed.
  for (int i = 0; i < 9; ++i) Frame(0.1);
  EXPECT_TRUE(h) << "0.9 s after";
  EXPECT_FALSE(h->IsDestroyed());
  Frame(0.1);
  EXPECT_FALSE(h) << "gone at the end of the frame the delay ends in";
  EXPECT_EQ(JournalOf("P.OnDestroy"), (Strings{"P.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyingOneComponent) {
  GameObject* g = Make("G");
  Probe* p = g->AddComponent<Probe>();
  Hole* hole = g->AddComponent<Hole>();
  GoLive();
  Handle<Probe> hp(p);
  Destroy(p);
  // A component is removed at the end of the frame as well, so its handle still reaches it here.
  EXPECT_TRUE(hp);
  Frame();
  EXPECT_FALSE(hp);
  EXPECT_EQ(g->GetComponent<Probe>(), nullptr);
  // Only the one component goes; the object and its other component stay.
  EXPECT_EQ(g->GetComponent<Hole>(), hole);
  EXPECT_EQ(JournalOf("G.OnD"), (Strings{"G.OnDisable", "G.OnDestroy"}));
}

TEST_F(LifecycleTest, HandlesOfGoneObjectsStayEmptyWhenTheSlotIsReused) {
  GoLive();
  GameObject* first = Make("First");
  Handle<GameObject> old(first);
  Destroy(first);
  Frame();
  GameObject* second = Make("Second");
  EXPECT_FALSE(old);
  // IsSet tells that the handle was once given an object, not that it is still there. Even if
  // Second takes the slot First had, the old handle must not lead to it.
  EXPECT_TRUE(old.IsSet());
  EXPECT_EQ(old.Get(), nullptr);
  EXPECT_TRUE(Handle<GameObject>(second));
}

TEST_F(LifecycleTest, ApplicationNoticesReachActiveEnabledComponents) {
  MakeProbe("On");
  MakeProbe("Off", nullptr, false);
  MakeProbe("Disabled")->SetEnabled(false);
  GoLive();
  // Drops the calls made when the scene went live, so that only the notices are compared.
  Journal().clear();
  scene().SendApplicationPause(true);
  scene().SendApplicationPause(false);
  scene().SendApplicationQuit();
  // Off fails on the object's active flag and Disabled on the component's own, so On is the only
  // one to be told. Pause and Resume are the same call with true and false.
  EXPECT_EQ(Journal(), (Strings{"On.Pause", "On.Resume", "On.Quit"}));
}

}  // namespace
}  // namespace platform
