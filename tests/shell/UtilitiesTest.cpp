/*
 * Exercises small gameplay helpers by driving a scene frame by frame and looking at what is left:
 * a timed wait, an object that goes after a number of progress calls, a pool of reusable copies,
 * and a frame-time read-out. Fixtures build their object inactive, set its fields and only then
 * activate it, so code that runs on enabling sees the final values. Objects that may be destroyed
 * are watched through handles, which turn false once the object is gone. The last test instead
 * runs the game program and reads the component types it lists.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <typeindex>

#include "ShellFixture.h"
#include "platform/core/TypeRegistry.h"
#include "shell/MobileUtilsScript.h"
#include "shell/ObjectPool.h"
#include "shell/PooledObject.h"
#include "shell/ProgressDestroy.h"
#include "shell/Wait.h"
#include "support/FarmBinary.h"

namespace farm {
namespace {

using testing::ShellTest;

// --- Wait ---

class WaitTest : public ShellTest {
 protected:
  void SetUp() override { GoLive(); }
  // The fields and the listener are set before SetActive, because enabling is what starts the wait
  // when startOnEnable is true.
  Wait* MakeWait(bool startOnEnable, float seconds, bool active = true) {
    GameObject* g = Make("Wait", nullptr, false);
    auto* w = g->AddComponent<Wait>();
    w->StartOnEnable = startOnEnable;
    w->WaitTime = seconds;
    w->OnExecute.AddListener([this] { fired.push_back(Time::TimeSinceStart()); });
    if (active) g->SetActive(true);
    return w;
  }
  // The clock reading at each firing, in order: the size counts the firings and the values tell
  // when they came.
  std::vector<double> fired;
};

// Steps of 0.05 s stop first at 0.45, just short of the wait, then at 0.55, just past it. A wait
// can only end on a frame, so the firing may be one step off. The further second shows that it
// does not repeat.
TEST_F(WaitTest, StartOnEnableFiresAfterWaitTime) {
  MakeWait(true, 0.5f);
  RunFor(0.45, 0.05);
  EXPECT_TRUE(fired.empty());
  RunFor(0.1, 0.05);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_NEAR(fired[0], 0.5, 0.05 + 1e-6);
  RunFor(1, 0.05);
  EXPECT_EQ(fired.size(), 1u);
}

// The calls come at 0.5 s and 0.6 s, so the waits are due at about 0.7 s and 0.8 s. If the second
// call replaced the first, only one firing would be counted.
TEST_F(WaitTest, WithoutStartOnEnableOnlyACallStartsIt) {
  Wait* w = MakeWait(false, 0.2f);
  RunFor(0.5, 0.05);
  EXPECT_TRUE(fired.empty());
  w->WaitForSeconds();
  RunFor(0.1, 0.05);
  w->WaitForSeconds();  // a second one runs beside the first
  RunFor(0.5, 0.05);
  EXPECT_EQ(fired.size(), 2u);
}

// Deactivated before its time: the pending wait never fires, even after reactivation; only
// a fresh StartOnEnable wait does.
struct CancelCase {
  const char* name;
  bool startOnEnable;
  // One where enabling starts a new wait, zero where only a call would.
  size_t firesAfterReactivation;
};

class WaitCancelTest : public WaitTest, public ::testing::WithParamInterface<CancelCase> {};

// With startOnEnable two waits are pending, one from enabling and one from the call, and both must
// die. The object is off from 0.3 s to 0.8 s, past their due time of 0.5 s.
TEST_P(WaitCancelTest, DeactivationCancelsThePendingWait) {
  const CancelCase& c = GetParam();
  Wait* w = MakeWait(c.startOnEnable, 0.5f);
  w->WaitForSeconds();
  RunFor(0.3, 0.05);
  w->Owner().SetActive(false);
  RunFor(0.5, 0.05);
  EXPECT_TRUE(fired.empty());
  double back = Time::TimeSinceStart();
  w->Owner().SetActive(true);
  RunFor(1, 0.05);
  ASSERT_EQ(fired.size(), c.firesAfterReactivation);
  // The CalledOnly case ends with an empty list. Otherwise the time is measured from reactivation:
  // a wait that merely resumed would fire after about 0.2 s, not 0.5 s.
  if (!fired.empty()) {
    EXPECT_NEAR(fired[0] - back, 0.5, 0.05 + 1e-6);
  }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Reactivation, WaitCancelTest,
                         ::testing::Values(CancelCase{"StartOnEnable", true, 1},
                                           CancelCase{"CalledOnly", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the object itself stays active; only its component is switched off.
TEST_F(WaitTest, DisablingTheComponentCancelsToo) {
  Wait* w = MakeWait(true, 0.3f);
  w->SetEnabled(false);
  RunFor(0.5, 0.05);
  EXPECT_TRUE(fired.empty());
}

// --- Destroy on progress ---

class ProgressDestroyTest : public ShellTest {
 protected:
  void SetUp() override { GoLive(); }
  ProgressDestroy* MakeTarget(int steps, bool disable) {
    GameObject* g = Make("Target", nullptr, false);
    g->GetTransform().SetPosition({1.5f, -2, 4});
    auto* d = g->AddComponent<ProgressDestroy>();
    d->DestroyOnProgress = steps;
    d->IsDisable = disable;
    d->OffsetZ = -3;
    g->SetActive(true);
    return d;
  }
};

struct StepsCase {
  const char* name;
  int steps;
  bool disable;
  // The number of the UpdateProgress call, counted from 1, that removes or disables the target.
  // Zero steps goes on the first call, just as one step does.
  int stepsUntilGone;
};

class ProgressStepsTest : public ProgressDestroyTest,
                          public ::testing::WithParamInterface<StepsCase> {};

// With three steps the target must outlast calls 1 and 2 and go on call 3. The frame after each
// call lets a queued destruction happen before the handle is checked. With disable set, the object
// must survive and only become inactive.
TEST_P(ProgressStepsTest, GoesAfterItsSteps) {
  const StepsCase& c = GetParam();
  ProgressDestroy* d = MakeTarget(c.steps, c.disable);
  Handle<GameObject> target(d->GetGameObject());
  for (int i = 1; i <= c.stepsUntilGone; ++i) {
    ASSERT_TRUE(target);
    bool gone = i == c.stepsUntilGone;
    // Fetched again through the handle each round, so a component that went with its object is not
    // touched.
    target->GetComponent<ProgressDestroy>()->UpdateProgress();
    Frame();
    if (c.disable) {
      ASSERT_TRUE(target);
      EXPECT_EQ(target->ActiveSelf(), !gone) << "step " << i;
    } else {
      EXPECT_EQ(static_cast<bool>(target), !gone) << "step " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ProgressStepsTest,
                         ::testing::Values(StepsCase{"ZeroSteps", 0, false, 1},
                                           StepsCase{"OneStep", 1, false, 1},
                                           StepsCase{"ThreeSteps", 3, false, 3},
                                           StepsCase{"ThreeStepsDisable", 3, true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The target stands at z 4 with OffsetZ -3, and the copy is expected at -3: the offset replaces z,
// as adding it would give 1. The template's 45 degree turn must not carry over either.
TEST_F(ProgressDestroyTest, LeavesParticlesAtItsPlaceForOneSecond) {
  GameObject* particles = Make("Sparks", nullptr, false);
  particles->GetTransform().SetEulerAngles({0, 0, 45});
  ProgressDestroy* d = MakeTarget(1, false);
  d->DestroyParticles = Handle<Transform>(&particles->GetTransform());
  d->UpdateProgress();
  std::vector<GameObject*> copies;
  for (auto& r : scene().Roots()) {
    // The copy keeps the template's name, so the template has to be left out by its address.
    if (r->Name == "Sparks" && r.get() != particles) copies.push_back(r.get());
  }
  ASSERT_EQ(copies.size(), 1u);
  Handle<GameObject> copy(copies[0]);
  Vector3 p = copy->GetTransform().Position();
  EXPECT_FLOAT_EQ(p.x, 1.5f);
  EXPECT_FLOAT_EQ(p.y, -2);
  EXPECT_FLOAT_EQ(p.z, -3);
  EXPECT_NEAR(copy->GetTransform().EulerAngles().z, 0, 1e-4);
  // The checks at 0.9 s and 1.1 s lie on either side of the copy's one second of life.
  RunFor(0.9, 0.05);
  EXPECT_TRUE(copy);
  RunFor(0.2, 0.05);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(Handle<GameObject>(particles)) << "the template stays";
}

// The registered name differs from the C++ class name, so the type is compared by type_index.
// Fields and methods are looked up by string: renaming one in the registration fails here.
TEST_F(ProgressDestroyTest, RegisteredUnderTheSceneFileName) {
  const TypeInfo* type = TypeRegistry::Instance().Find("Destroy");
  ASSERT_TRUE(type);
  EXPECT_EQ(type->cppType, std::type_index(typeid(ProgressDestroy)));
  for (const char* f : {"DestroyParticles", "OffsetZ", "IsDisable", "DestroyOnProgress"}) {
    EXPECT_TRUE(type->FindField(f)) << f;
  }
  EXPECT_TRUE(type->FindMethod("UpdateProgress"));
  EXPECT_TRUE(type->FindMethod("DestroyObject"));
}

// --- Object pool ---

class PoolTest : public ShellTest {
 protected:
  void SetUp() override {
    GoLive();
    GameObject* t = Make("Bubble", nullptr, false);
    t->GetTransform().SetLocalPosition({0.5f, 0, 0});
    bubble = t->AddComponent<PooledObject>();
  }
  ObjectPool* Pool() { return bubble->PoolForTemplate(); }
  // The template the copies are made from, itself inactive and not one of the pooled instances.
  PooledObject* bubble = nullptr;
};

TEST_F(PoolTest, FirstInstanceMakesAPoolNamedAfterTheTemplate) {
  PooledObject* a = bubble->GetPooledInstance();
  ASSERT_TRUE(a);
  ASSERT_TRUE(Pool());
  EXPECT_EQ(Pool()->Owner().Name, "Bubble Pool");
  EXPECT_EQ(a->Pool.Get(), Pool());
  EXPECT_EQ(a->Owner().Parent(), Pool()->GetGameObject());
  EXPECT_EQ(a->Owner().Name, "Bubble");
  // Under the pool without keeping world placement: the template's local placement.
  EXPECT_FLOAT_EQ(a->GetTransform().LocalPosition().x, 0.5f);
  EXPECT_FALSE(a->Owner().ActiveSelf()) << "a new instance is not activated";
  EXPECT_EQ(bubble->GetPooledInstance()->Pool.Get(), Pool()) << "one pool per template";
}

// Returned as a, then b, they come out as b, then a, and the idle count goes from 2 to 0.
TEST_F(PoolTest, IdleInstancesComeBackLastInFirstOut) {
  PooledObject* a = bubble->GetPooledInstance();
  PooledObject* b = bubble->GetPooledInstance();
  a->ReturnToPool();
  b->ReturnToPool();
  EXPECT_EQ(Pool()->AvailableObjectsCount(), 2);
  EXPECT_FALSE(a->Owner().ActiveSelf());
  EXPECT_EQ(bubble->GetPooledInstance(), b);
  EXPECT_TRUE(b->Owner().ActiveSelf()) << "an idle instance is activated";
  EXPECT_EQ(bubble->GetPooledInstance(), a);
  EXPECT_EQ(Pool()->AvailableObjectsCount(), 0);
}

// One instance is in use and one idle, so both kinds are shown to go with the pool they are
// parented to.
TEST_F(PoolTest, APoolGoesWithItsTemplateAndTakesItsInstancesAlong) {
  PooledObject* a = bubble->GetPooledInstance();
  PooledObject* b = bubble->GetPooledInstance();
  b->ReturnToPool();
  Handle<GameObject> pool(Pool()->GetGameObject()), busy(a->GetGameObject()),
      idle(b->GetGameObject());
  Frame();
  EXPECT_TRUE(pool) << "kept while its template is there";
  Destroy(bubble->GetGameObject());
  Frames(2);
  EXPECT_FALSE(pool);
  EXPECT_FALSE(busy);
  EXPECT_FALSE(idle);
}

// The idle instance on top was destroyed from outside: a fresh, active one is returned.
struct DestroyedCase {
  const char* name;
  bool frameBetween;  // destroyed at the end of a frame already, or still queued
};

class PoolDestroyedTest : public PoolTest, public ::testing::WithParamInterface<DestroyedCase> {};

// The pool still lists an object that is gone or about to go. In the queued case that object still
// exists, so comparing addresses catches it being handed out again. The count of 0 shows that the
// dead entry was dropped. Unlike the first instance of a new pool, the replacement comes active.
TEST_P(PoolDestroyedTest, GivesAFreshActiveInstance) {
  PooledObject* a = bubble->GetPooledInstance();
  a->ReturnToPool();
  Handle<GameObject> gone(a->GetGameObject());
  Destroy(a->GetGameObject());
  if (GetParam().frameBetween) Frame();
  PooledObject* fresh = bubble->GetPooledInstance();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh->GetGameObject(), gone.Get());
  EXPECT_TRUE(fresh->Owner().ActiveSelf());
  EXPECT_EQ(fresh->Pool.Get(), Pool());
  EXPECT_EQ(Pool()->AvailableObjectsCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(When, PoolDestroyedTest,
                         ::testing::Values(DestroyedCase{"AlreadyGone", true},
                                           DestroyedCase{"QueuedThisFrame", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The argument is a target for the idle count, not a number to add: 3 idle stay 3 when asked for
// 2, and asking for 5 adds two.
TEST_F(PoolTest, CreateTopsUpTheIdleInstances) {
  bubble->Create(3);
  EXPECT_EQ(Pool()->AvailableObjectsCount(), 3);
  bubble->Create(2);
  EXPECT_EQ(Pool()->AvailableObjectsCount(), 3) << "enough idle already";
  bubble->Create(5);
  EXPECT_EQ(Pool()->AvailableObjectsCount(), 5);
  for (auto& child : Pool()->Owner().Children()) EXPECT_FALSE(child->ActiveSelf());
}

// This object was not made by GetPooledInstance, so it has no pool to go back to.
TEST_F(PoolTest, ReturnToPoolWithoutAPoolDestroys) {
  GameObject* loose = Make("Loose");
  auto* p = loose->AddComponent<PooledObject>();
  Handle<GameObject> h(loose);
  p->ReturnToPool();
  Frame();
  EXPECT_FALSE(h);
}

TEST_F(PoolTest, SetParentWithoutAParentGoesBackUnderThePool) {
  PooledObject* a = bubble->GetPooledInstance();
  GameObject* row = Make("Row");
  a->SetParent(&row->GetTransform());
  EXPECT_EQ(a->Owner().Parent(), row);
  a->SetParent(nullptr);
  EXPECT_EQ(a->Owner().Parent(), Pool()->GetGameObject());
}

// Wait is added to the template before the first copy is made, so the copy carries one. Asking for
// a component the template lacks throws instead of returning null.
TEST_F(PoolTest, PooledInstanceAsAnotherComponentOfTheInstance) {
  bubble->Owner().AddComponent<Wait>();
  Wait* w = bubble->GetPooledInstance<Wait>();
  ASSERT_TRUE(w);
  EXPECT_NE(w->GetGameObject(), bubble->GetGameObject()) << "the copy's, not the template's";
  EXPECT_EQ(w->Owner().Parent(), Pool()->GetGameObject());
  EXPECT_THROW(bubble->GetPooledInstance<ProgressDestroy>(), std::logic_error);
}

// --- Frame-time read-out ---

TEST(MobileUtilsTest, TextShowsMillisecondsAndFramesPerSecond) {
  struct Case {
    float deltaTime;
    std::string text;
  };
  // 1/60 s is 16.67 ms, shown as 16.7. For 0.0333 s the rate is 30.03, shown as 30.
  for (const Case& c : {Case{1.0f / 60, "16.7 ms (60 fps)"}, Case{0.04f, "40.0 ms (25 fps)"},
                        Case{0.1f, "100.0 ms (10 fps)"}, Case{0.0333f, "33.3 ms (30 fps)"}}) {
    MobileUtilsScript m;
    m.deltaTime = c.deltaTime;
    EXPECT_EQ(m.Text(), c.text);
  }
}

// Two percent of 1080 is 21.6, giving 21; of 720 it is 14.4, giving 14; of 49 it is 0.98, giving
// 0.
TEST(MobileUtilsTest, LabelIsTwoPercentOfTheScreenHeightRoundedDown) {
  EXPECT_EQ(MobileUtilsScript::LabelHeight(1080), 21);
  EXPECT_EQ(MobileUtilsScript::LabelHeight(720), 14);
  EXPECT_EQ(MobileUtilsScript::LabelHeight(49), 0);
}

// One frame of 0.02 s moves the value a tenth of the way, to 0.002. At time scale 0.5, scaled time
// would give 0.001 instead. After 200 more frames the remaining gap is far below the tolerance.
TEST_F(ShellTest, FrameTimeIsSmoothedFromUnscaledTime) {
  GoLive();
  auto* m = Make("Fps")->AddComponent<MobileUtilsScript>();
  Time::SetTimeScale(0.5f);
  Frame(0.02);
  EXPECT_NEAR(m->deltaTime, 0.002f, 1e-6) << "a tenth of the way from 0";
  Frames(200, 0.02);
  EXPECT_NEAR(m->deltaTime, 0.02f, 1e-5);
  // The time scale is global, so it is put back for the tests that follow.
  Time::SetTimeScale(1);
}

// --- Registration ---

using farm::testing::FarmBinary;

// Asks the program itself, in a process of its own, since the registry inside the tests only tells
// what the tests have registered.
TEST(ShellTypesTest, FarmListsEveryShellComponent) {
  std::string binary = FarmBinary();
  if (binary.empty()) GTEST_SKIP() << "no farm binary beside the tests";
  std::string command = "'" + binary + "' --list-types 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  // Closed only after reading to the end; zero means that the program exited normally with status
  // 0.
  EXPECT_EQ(::pclose(pipe), 0);
  // Type lines are not indented: "Name" or "Name : Base".
  std::set<std::string> types;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    // The last line may lack a newline; it then ends with the output, and the next start lies past
    // the end, which stops the loop.
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    // "Wait : Base" is cut to "Wait". Without a base, find gives npos and substr keeps the whole
    // line.
    if (!line.empty() && line[0] != ' ') types.insert(line.substr(0, line.find(" : ")));
    start = end + 1;
  }
  for (const char* type :
       {"GameManager", "SoundManager", "Save", "CameraManager", "BorderFit", "BorderAuto", "Reset",
        "Wait", "Destroy", "ObjectPool", "PooledObject", "MobileUtilsScript"}) {
    EXPECT_EQ(types.count(type), 1u) << type;
  }
}

}  // namespace
}  // namespace farm
