/*
 * Checks when trigger contacts begin, stay and end, and who hears about it, by comparing the text
 * each frame logs. Body creates an object with a collider and a TriggerLog, the test changes
 * something, and NextFrame clears the shared log, runs one frame and returns what was written.
 * Lines are compared in order, so the order of delivery is part of what is tested. Changes made
 * between frames must stay silent until the next step, which is why some tests look at log before
 * running a frame.
 */
#include <functional>

#include "PhysicsFixture.h"

namespace platform::testing {
namespace {

using Log = std::vector<std::string>;

class TriggerContactTest : public PhysicsFixture {};

TEST_F(TriggerContactTest, BeginStaysOncePerStepThenEnds) {
  BoxCollider2D* a = Body("A", {0, 0});
  // Only A is a trigger, which is enough for both sides to hear the contact.
  BoxCollider2D* b = Body("B", {5, 0}, false);
  EXPECT_EQ(NextFrame(), Log{});

  // Both boxes keep their default size: centres 0.5 apart must overlap, and 1.01 apart must not.
  b->GetTransform().SetPosition({0.5f, 0, 0});
  EXPECT_EQ(log, Log{}) << "nothing happens before the step";
  EXPECT_EQ(NextFrame(), (Log{"A+B", "B+A"}));
  EXPECT_EQ(NextFrame(), (Log{"A=B", "B=A"}));
  EXPECT_EQ(NextFrame(), (Log{"A=B", "B=A"}));
  // Contacts are counted per pair, though each one writes a line for both sides.
  EXPECT_EQ(Physics2D::ContactCount(), 1u);

  b->GetTransform().SetPosition({1.01f, 0, 0});
  EXPECT_EQ(NextFrame(), (Log{"A-B", "B-A"}));
  EXPECT_EQ(NextFrame(), Log{});
  EXPECT_EQ(Physics2D::ContactCount(), 0u);
  (void)a;
}

TEST_F(TriggerContactTest, EveryComponentOnBothObjectsHearsIt) {
  Body("A", {0, 0});
  BoxCollider2D* b = Body("B", {0, 0});
  auto* second = b->Owner().AddComponent<TriggerLog>();
  second->Log = &log;
  // Both logs sit on B and would write the same name, so the label tells them apart. Components of
  // one object hear in the order they were added.
  second->Label = "B2";
  second->SetEnabled(false);  // disabled components hear contacts too; only activity counts
  EXPECT_EQ(NextFrame(), (Log{"A+B", "B+A", "B2+A"}));
}

TEST_F(TriggerContactTest, NeedsATriggerOnEitherSide) {
  BoxCollider2D* a = Body("A", {0, 0}, false);
  BoxCollider2D* b = Body("B", {0.5f, 0}, false);
  EXPECT_EQ(NextFrame(), Log{});
  // Neither box moves in this test; flipping the flag alone must begin or end the contact at the
  // next step.
  b->IsTrigger = true;
  EXPECT_EQ(NextFrame(), (Log{"A+B", "B+A"}));
  b->IsTrigger = false;
  EXPECT_EQ(NextFrame(), (Log{"A-B", "B-A"}));
  a->IsTrigger = true;
  EXPECT_EQ(NextFrame(), (Log{"A+B", "B+A"}));
}

TEST_F(TriggerContactTest, CollidersOfOneObjectDoNotTouchEachOther) {
  BoxCollider2D* a = Body("A", {0, 0});
  // Both colliders are triggers in the same place, so sharing an owner is the only thing that
  // keeps them apart.
  a->Owner().AddComponent<CircleCollider2D>()->IsTrigger = true;
  EXPECT_EQ(NextFrame(), Log{});
}

// Teardown of the side "B": the survivor "A" hears the end at the next step, never inside the
// call that tore the contact down.
struct TeardownCase {
  const char* name;
  // Runs between two frames, once the contact is already in its stay phase.
  std::function<void(Scene&, BoxCollider2D& b)> act;
  // Everything the following frame logs: first the lines of the step, then any ends from
  // destruction at the end of that frame.
  Log nextFrame;
};

class ContactTeardownTest : public PhysicsFixture,
                            public ::testing::WithParamInterface<TeardownCase> {};

TEST_P(ContactTeardownTest, SurvivorHearsTheEndAtTheNextStep) {
  // Parent of B alone, so deactivating it takes B out and leaves A active.
  GameObject* holder = scene().CreateObject("Holder");
  Body("A", {0, 0});
  BoxCollider2D* b = Body("B", {0.2f, 0}, true, holder);
  Frame();
  ASSERT_EQ(NextFrame(), (Log{"A=B", "B=A"}));

  // The log still holds the stay lines of the last frame; without clearing them, the check after
  // the call would fail.
  log.clear();
  GetParam().act(scene(), *b);
  EXPECT_EQ(log, Log{}) << "no end inside the call";
  EXPECT_EQ(NextFrame(), GetParam().nextFrame);
  // The end must come once only, and the pair must be gone from the contact list.
  EXPECT_EQ(NextFrame(), Log{});
  EXPECT_EQ(Physics2D::ContactCount(), 0u);
}

// An inactive object hears nothing, so deactivating B or its parent leaves only A's line. The two
// destroy cases differ in the same way: destroying the object silences B, while destroying just
// its collider leaves B's log alive to write "B-A".
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactTeardownTest,
    ::testing::Values(
        // The collider's own object stays active, so it hears the end as well.
        TeardownCase{"DisableCollider",
                     [](Scene&, BoxCollider2D& b) { b.SetEnabled(false); },
                     {"A-B", "B-A"}},
        TeardownCase{"DeactivateObject",
                     [](Scene&, BoxCollider2D& b) { b.Owner().SetActive(false); },
                     {"A-B"}},
        TeardownCase{"DeactivateParent",
                     [](Scene&, BoxCollider2D& b) { b.Owner().Parent()->SetActive(false); },
                     {"A-B"}},
        // Destruction waits for the end of the frame: the step still sees B, then the end comes
        // when B is freed, while it still exists.
        TeardownCase{"DestroyObject",
                     [](Scene& s, BoxCollider2D& b) { s.Destroy(&b.Owner()); },
                     {"A=B", "B=A", "A-B"}},
        TeardownCase{"DestroyCollider",
                     [](Scene& s, BoxCollider2D& b) { s.Destroy(&b); },
                     {"A=B", "B=A", "A-B", "B-A"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerContactTest, DeactivatingFromInsideACallbackEndsAtTheNextStep) {
  Body("A", {0, 0});
  BoxCollider2D* b = Body("B", {0.2f, 0});
  // A component of A that hides B when it first touches it.
  struct Hider : Component {
    GameObject* target = nullptr;
    void OnTriggerEnter2D(Collider2D&) override { target->SetActive(false); }
  };
  Collider2D* first = scene().Find("A")->GetComponent<Collider2D>();
  // Hider is added after A's TriggerLog, so "A+B" is written before B is hidden.
  first->Owner().AddComponent<Hider>()->target = &b->Owner();
  // Activity is checked at each delivery rather than once at the start of the step.
  EXPECT_EQ(NextFrame(), (Log{"A+B"})) << "B is inactive by the time its own begin is due";
  // The contact was recorded even though B never heard it begin, so A is still owed its end.
  EXPECT_EQ(NextFrame(), (Log{"A-B"}));
}

struct RenewCase {
  const char* name;
  // Takes B out of the simulation; on must undo exactly this, since the test runs the pair twice.
  std::function<void(BoxCollider2D& b)> off;
  std::function<void(BoxCollider2D& b)> on;
};

class ContactRenewTest : public PhysicsFixture, public ::testing::WithParamInterface<RenewCase> {};

TEST_P(ContactRenewTest, TurningBackOnOverAnObjectBeginsAgain) {
  Body("A", {0, 0});
  BoxCollider2D* b = Body("B", {0.2f, 0});
  Frame();

  // Off and on again before the next step: the old contact ends and a new one begins.
  GetParam().off(*b);
  // The boxes overlap at both steps, so comparing positions alone would report a stay. Having left
  // in between must renew the contact, with both ends delivered before the new begins.
  GetParam().on(*b);
  EXPECT_EQ(NextFrame(), (Log{"A-B", "B-A", "A+B", "B+A"}));

  // Off for a step, then on: an end, nothing, then a begin at the step after turning on.
  GetParam().off(*b);
  // This frame's log is not compared because it differs by case: a disabled collider lets both
  // sides hear the end, an inactive object only A.
  NextFrame();
  EXPECT_EQ(NextFrame(), Log{});
  GetParam().on(*b);
  // Turning on over an overlapping object is silent too; the begin waits for the step.
  EXPECT_EQ(log, Log{});
  EXPECT_EQ(NextFrame(), (Log{"A+B", "B+A"}));
  EXPECT_EQ(NextFrame(), (Log{"A=B", "B=A"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContactRenewTest,
    ::testing::Values(RenewCase{"Collider", [](BoxCollider2D& b) { b.SetEnabled(false); },
                                [](BoxCollider2D& b) { b.SetEnabled(true); }},
                      RenewCase{"Object", [](BoxCollider2D& b) { b.Owner().SetActive(false); },
                                [](BoxCollider2D& b) { b.Owner().SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerContactTest, EndSeesTheCurrentTag) {
  // Only A writes tags, so B's line stays plain.
  Body("A", {0, 0})->Owner().GetComponent<TriggerLog>()->WithTag = true;
  BoxCollider2D* b = Body("B", {0.2f, 0});
  b->Owner().Tag = "Clipper";
  Frame();
  // Changed after the begin, so a tag remembered from then would show up as "Clipper".
  b->Owner().Tag = "Ignore";
  b->GetTransform().SetPosition({3, 0, 0});
  EXPECT_EQ(NextFrame(), (Log{"A-B:Ignore", "B-A"}));

  // Also when the end comes from a teardown.
  b->GetTransform().SetPosition({0.2f, 0, 0});
  Frame();
  b->Owner().Tag = "Wool";
  // B is inactive when A hears the end, yet its collider and tag must still be readable in the
  // callback.
  b->Owner().SetActive(false);
  EXPECT_EQ(NextFrame(), (Log{"A-B:Wool"}));
}

struct LayerCase {
  const char* name;
  int layerA;
  int layerB;
  // Pairs to switch off before the first step, in either order.
  std::vector<std::pair<int, int>> ignored;
  bool contact;
};

class LayerFilterTest : public PhysicsFixture, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerFilterTest, MatrixDecidesWhoTouches) {
  const LayerCase& c = GetParam();
  // Without a third argument the call turns the pair off; passing false turns it back on.
  for (auto [x, y] : c.ignored) Physics2D::IgnoreLayerCollision(x, y);
  Body("A", {0, 0})->Owner().Layer = c.layerA;
  Body("B", {0.2f, 0})->Owner().Layer = c.layerB;
  // One contact logs two lines, one for each side.
  EXPECT_EQ(NextFrame().size(), c.contact ? 2u : 0u);
}

// Layer 40 lies outside the matrix and collides with everything, so ignoring (3, 3) must not
// affect it. Ignoring (3, 8) must likewise leave 3 and 9 alone.
INSTANTIATE_TEST_SUITE_P(Cases, LayerFilterTest,
                         ::testing::Values(LayerCase{"DefaultAllCollide", 3, 9, {}, true},
                                           LayerCase{"IgnoredPair", 3, 9, {{3, 9}}, false},
                                           LayerCase{"IgnoredEitherWay", 3, 9, {{9, 3}}, false},
                                           LayerCase{"OtherPairIgnored", 3, 9, {{3, 8}}, true},
                                           LayerCase{"SameLayerIgnored", 4, 4, {{4, 4}}, false},
                                           LayerCase{"OutOfRangeCollides", 40, 3, {{3, 3}}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerContactTest, ChangingTheLayerMatrixEndsAndRestoresContacts) {
  Body("A", {0, 0})->Owner().Layer = 1;
  Body("B", {0.2f, 0})->Owner().Layer = 2;
  Frame();
  Physics2D::IgnoreLayerCollision(1, 2);
  // Asked with the layers swapped, as is the restoring call below: the matrix is symmetric.
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(2, 1));
  EXPECT_EQ(NextFrame(), (Log{"A-B", "B-A"}));
  Physics2D::IgnoreLayerCollision(2, 1, false);
  EXPECT_EQ(NextFrame(), (Log{"A+B", "B+A"}));
  // The pair (1, 2) collides again by now, so the contact ends only if the step notices that B has
  // moved to layer 5.
  scene().Find("B")->Layer = 5;  // layers are read every step
  Physics2D::IgnoreLayerCollision(1, 5);
  EXPECT_EQ(NextFrame(), (Log{"A-B", "B-A"}));
}

}  // namespace
}  // namespace platform::testing
