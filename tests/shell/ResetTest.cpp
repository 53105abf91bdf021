/*
 * Checks that a Reset component puts its object back to a recorded pose, in world or local space,
 * and then runs its listeners. The fixture builds a parent and a posed child, records the pose and
 * hands back the component; tests then disturb the transform, call ResetToDefault and compare. One
 * test loads the pose from scene text instead, and the last covers the IResetable interface.
 */
#include "shell/Reset.h"

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "platform/core/SceneLoader.h"

namespace farm {
namespace {

using testing::ShellTest;

// Compares each axis with a small tolerance, since a pose that passes through parent, scale and
// rotation math seldom comes back bit for bit.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

// Counts OnReset runs, bound as a run-time listener.
struct Counter {
  int runs = 0;
  void Listen(Reset& r) {
    // The listener captures this, so the counter must stay in place and outlive each reset that
    // may call it.
    r.OnReset.AddListener([this] { ++runs; });
  }
};

class ResetTest : public ShellTest {
 protected:
  // A parent at (10, 0, 0) with a child at local (1, 2, 0), scaled 2 and turned 30 degrees.
  Reset* MakePosed(bool active = true) {
    parent = Make("Parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    GameObject* child = Make("Child", parent, active);
    Transform& t = child->GetTransform();
    t.SetLocalPosition({1, 2, 0});
    t.SetLocalScale({2, 2, 1});
    t.SetEulerAngles({0, 0, 30});
    auto* r = child->AddComponent<Reset>();
    // Records the pose just set, so it has to come after the placement. The parent at (10, 0, 0)
    // has no turn or scale of its own, so the child's local (1, 2, 0) is world (11, 2, 0), the
    // value the tests expect back.
    r->UpdateTransform();
    return r;
  }
  // Moves, scales and turns the object away from its pose.
  static void Disturb(Transform& t) {
    t.SetPosition({-4, -4, 1});
    t.SetLocalScale({0.5f, 0.5f, 1});
    t.SetEulerAngles({0, 0, 200});
  }
  // Borrowed from the scene and set by MakePosed, so it is null until that has run.
  GameObject* parent = nullptr;
};

TEST_F(ResetTest, RestoresPositionScaleAndRotation) {
  GoLive();
  Reset* r = MakePosed();
  Transform& t = r->GetTransform();
  Disturb(t);
  r->ResetToDefault();
  ExpectNear(t.Position(), {11, 2, 0}, "position");
  ExpectNear(t.LocalScale(), {2, 2, 1}, "scale");
  EXPECT_NEAR(t.EulerAngles().z, 30, 1e-3);
}

// The object has never woken, so the reset must work without anything prepared on wake-up. It must
// not switch the object on either.
TEST_F(ResetTest, InactiveObjectIsStillResetAndRunsOnReset) {
  GoLive();
  Reset* r = MakePosed(false);
  ASSERT_FALSE(r->Awoken());
  Counter c;
  c.Listen(*r);
  Disturb(r->GetTransform());
  r->ResetToDefault();
  EXPECT_EQ(c.runs, 1);
  ExpectNear(r->GetTransform().Position(), {11, 2, 0}, "position");
  EXPECT_FALSE(r->Owner().ActiveSelf());
}

// With IsUseLocalSpace the pose follows the parent; without it the world position stays.
struct SpaceCase {
  const char* name;
  bool local;
  Vector3 expected;
};

class ResetSpaceTest : public ResetTest, public ::testing::WithParamInterface<SpaceCase> {};

// The parent moves from (10, 0, 0) to (20, 5, 0) after the pose was recorded. The world case still
// returns to (11, 2, 0); the local case gives 20 + 1 and 5 + 2, so (21, 7, 0).
TEST_P(ResetSpaceTest, ParentMovedBeforeTheReset) {
  GoLive();
  Reset* r = MakePosed();
  // Set after the pose was recorded, so the recording must hold both the world and the local
  // position whichever way the flag stood then.
  r->IsUseLocalSpace = GetParam().local;
  parent->GetTransform().SetPosition({20, 5, 0});
  Disturb(r->GetTransform());
  r->ResetToDefault();
  ExpectNear(r->GetTransform().Position(), GetParam().expected, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Spaces, ResetSpaceTest,
                         ::testing::Values(SpaceCase{"World", false, {11, 2, 0}},
                                           SpaceCase{"Local", true, {21, 7, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The object hangs under another parent when it is reset. Going back under the first parent must
// not shift the restored world position, which would happen if the pose were read as local to the
// wrong parent.
TEST_F(ResetTest, PutsTheObjectBackUnderItsParentKeepingTheRestoredPose) {
  GoLive();
  Reset* r = MakePosed();
  r->Parent = Handle<Transform>(&parent->GetTransform());
  GameObject* hand = Make("Hand");
  hand->GetTransform().SetPosition({-3, 0, 0});
  r->GetTransform().SetParent(&hand->GetTransform(), true);
  r->ResetToDefault();
  EXPECT_EQ(r->GetTransform().Parent(), &parent->GetTransform());
  ExpectNear(r->GetTransform().Position(), {11, 2, 0}, "position");
}

TEST_F(ResetTest, DisableOnResetDeactivatesAfterOnReset) {
  GoLive();
  Reset* r = MakePosed();
  r->IsDisableOnReset = true;
  bool activeDuringOnReset = false;
  // Reads the active state from inside the listener, which fixes the order: listeners run first
  // and the object is switched off after them.
  r->OnReset.AddListener([&] { activeDuringOnReset = r->Owner().ActiveSelf(); });
  r->ResetToDefault();
  EXPECT_TRUE(activeDuringOnReset);
  EXPECT_FALSE(r->Owner().ActiveSelf());
}

TEST_F(ResetTest, CanBeResetAgainAndAgain) {
  GoLive();
  Reset* r = MakePosed();
  Counter c;
  c.Listen(*r);
  for (int i = 0; i < 3; ++i) {
    Disturb(r->GetTransform());
    r->ResetToDefault();
    ExpectNear(r->GetTransform().Position(), {11, 2, 0}, "position");
  }
  // Each reset runs the listener once, and the listener stays bound from one reset to the next.
  EXPECT_EQ(c.runs, 3);
}

// Placed gives no pose, so its own placement counts: parent x 1 plus local 2 makes world (3, 3,
// 0). Given names its pose in the file, and that wins over its placement at (2, 3, 0).
TEST_F(ResetTest, SceneFilePoseIsTheObjectsPlacementUnlessTheFileGivesIt) {
  const char* text = R"([
    {"name": "Holder", "transform": {"position": [1, 0, 0]}, "children": [
      {"name": "Placed", "active": false, "transform": {"position": [2, 3, 0], "scale": [2, 2, 1]},
       "components": [{"type": "Reset"}]},
      {"name": "Given", "transform": {"position": [2, 3, 0]},
       "components": [{"type": "Reset", "Position": [7, 8, 0], "LocalPosition": [6, 8, 0]}]}
    ]}
  ])";
  std::vector<LoadError> errors;
  ASSERT_TRUE(SceneLoader::LoadText(scene(), text, "reset.json", errors))
      << SceneLoader::FormatErrors(errors);
  GoLive();
  Reset* placed = scene().Find("Holder/Placed")->GetComponent<Reset>();
  Reset* given = scene().Find("Holder/Given")->GetComponent<Reset>();
  // Moved before anything wakes: the pose is still the file's placement.
  Disturb(placed->GetTransform());
  placed->ResetToDefault();
  ExpectNear(placed->GetTransform().Position(), {3, 3, 0}, "placed position");
  ExpectNear(placed->GetTransform().LocalScale(), {2, 2, 1}, "placed scale");
  given->ResetToDefault();
  ExpectNear(given->GetTransform().Position(), {7, 8, 0}, "given position");
  // The given local (6, 8, 0) under the holder at x 1 is the same point as the given world (7, 8,
  // 0), so both modes must agree.
  given->IsUseLocalSpace = true;
  given->ResetToDefault();
  ExpectNear(given->GetTransform().Position(), {7, 8, 0}, "given local position");
}

TEST_F(ResetTest, IsAnIResetableWithItsOwnTransform) {
  GoLive();
  Reset* r = MakePosed();
  IResetable& resetable = *r;
  // Compares addresses, so a copy of the transform would not pass.
  EXPECT_EQ(&resetable.GetResetTransform(), &r->GetTransform());
}

}  // namespace
}  // namespace farm
