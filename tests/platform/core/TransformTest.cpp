/*
 * Checks that transforms convert correctly between local and world space, and that the object tree
 * stays consistent when objects are moved between parents. The parameterised tests apply a table
 * of poses to a small hierarchy, then compare where points land in the world instead of relying on
 * the stored values alone. The plain tests at the end cover changes passed down to children,
 * refused cycles, inherited activity and sibling order.
 */
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include "CoreFixture.h"

namespace platform {
namespace {

using testing::CoreTest;
using testing::LogRecorder;

constexpr float kTol = 1e-4f;

void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, kTol) << what;
  EXPECT_NEAR(a.y, b.y, kTol) << what;
  EXPECT_NEAR(a.z, b.z, kTol) << what;
}

// Same rotation (q and -q are the same turn).
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, const std::string& what) {
  // Once both are normalised, the dot product is the cosine of half the angle between them, so a
  // tolerance of 1e-4 accepts turns up to about 1.6 degrees apart.
  EXPECT_NEAR(std::fabs(Quaternion::Dot(a.Normalized(), b.Normalized())), 1.0f, kTol) << what;
}

// Where an object's own origin and unit axes land in the world: its whole visible placement.
std::vector<Vector3> Placement(const Transform& t) {
  // Four such points fix an affine mapping completely, so equal results also rule out a skew that
  // position, rotation and scale would not show.
  return {t.TransformPoint({0, 0, 0}), t.TransformPoint({1, 0, 0}), t.TransformPoint({0, 1, 0}),
          t.TransformPoint({0, 0, 1})};
}

// Angles are in degrees, and an empty Pose leaves its object unturned and unscaled at its parent's
// origin.
struct Pose {
  Vector3 position;
  Vector3 euler;
  Vector3 scale{1, 1, 1};
};

void Apply(Transform& t, const Pose& p) {
  t.SetLocalPosition(p.position);
  t.SetLocalEulerAngles(p.euler);
  t.SetLocalScale(p.scale);
}

struct ReparentCase {
  const char* name;
  Pose grandparent;  // the new parent sits under it
  Pose parent;
  Pose child;  // the child's world pose while it is a root
};
// GoogleTest finds this by argument type and prints the case name in failures instead of raw
// bytes.
void PrintTo(const ReparentCase& c, std::ostream* os) { *os << c.name; }

class ReparentTest : public CoreTest, public ::testing::WithParamInterface<ReparentCase> {
 protected:
  // Must run first in each test, since the object pointers are null until then. The child starts
  // as a root, so its local pose is also its world pose.
  void Build(const ReparentCase& c) {
    GoLive();
    grand = Make("Grand");
    parent = Make("Parent", grand);
    child = Make("Child");
    Apply(grand->GetTransform(), c.grandparent);
    Apply(parent->GetTransform(), c.parent);
    Apply(child->GetTransform(), c.child);
  }
  GameObject* grand = nullptr;
  GameObject* parent = nullptr;
  GameObject* child = nullptr;
};

TEST_P(ReparentTest, KeepingWorldPlacementKeepsWhatTheObjectLooksLike) {
  Build(GetParam());
  std::vector<Vector3> before = Placement(child->GetTransform());
  Quaternion rotationBefore = child->GetTransform().Rotation();

  child->SetParent(parent, true);
  // Stops here if the move was refused; a child still at the root would pass the placement checks
  // without testing anything.
  ASSERT_EQ(child->Parent(), parent);
  std::vector<Vector3> after = Placement(child->GetTransform());
  for (size_t i = 0; i < before.size(); ++i) ExpectNear(after[i], before[i], "under the parent");

  // And back out again.
  child->SetParent(nullptr, true);
  after = Placement(child->GetTransform());
  for (size_t i = 0; i < before.size(); ++i) ExpectNear(after[i], before[i], "back at the root");
  // Points alone cannot tell a half turn about Z with scale (-1, -1, 1) from no turn at all, so
  // the rotation is compared separately.
  ExpectSameRotation(child->GetTransform().Rotation(), rotationBefore, "root rotation");
}

TEST_P(ReparentTest, NotKeepingWorldPlacementKeepsTheLocalValues) {
  const ReparentCase& c = GetParam();
  Build(c);
  child->SetParent(parent, false);
  Transform& t = child->GetTransform();
  ExpectNear(t.LocalPosition(), c.child.position, "local position");
  ExpectNear(t.LocalScale(), c.child.scale, "local scale");
  ExpectSameRotation(t.LocalRotation(), Quaternion::Euler(c.child.euler), "local rotation");
  // In RotatedUniformScale, (3, 1, 0) is scaled to (6, 2, 0), turned to (-2, 6, 0) and moved to
  // (-1, 8, 0).
  ExpectNear(t.Position(), parent->GetTransform().TransformPoint(c.child.position),
             "world position follows the parent");
}

// Each case has an exact answer in position, rotation and scale. Under RotatedNonUniformParent the
// child gets local position (0.5, -1, 0), a turn of -90 degrees and scale (1, 0.5, 1). A child
// turned by 30 degrees under that same parent would need a skew, which those three values cannot
// express, so new cases must avoid such combinations.
INSTANTIATE_TEST_SUITE_P(Cases, ReparentTest,
                         ::testing::Values(ReparentCase{"Plain",
                                                        {},
                                                        {{1, 2, 0}, {}, {1, 1, 1}},
                                                        {{3, 1, 0}, {}, {1, 1, 1}}},
                                           ReparentCase{"RotatedUniformScale",
                                                        {},
                                                        {{1, 2, 0}, {0, 0, 90}, {2, 2, 2}},
                                                        {{3, 1, 0}, {0, 0, 30}, {1, 0.5f, 1}}},
                                           ReparentCase{"RotatedNonUniformParent",
                                                        {},
                                                        {{0, 0, 0}, {0, 0, 90}, {2, 1, 1}},
                                                        {{1, 1, 0}, {0, 0, 0}, {1, 1, 1}}},
                                           ReparentCase{"MirroredParentTurnedChild",
                                                        {},
                                                        {{2, 0, 0}, {0, 0, 0}, {-1, 1, 1}},
                                                        {{1, 1, 0}, {0, 0, 30}, {1, 1, 1}}},
                                           ReparentCase{"MirroredChildUnderMirroredParent",
                                                        {},
                                                        {{2, 0, 0}, {0, 0, 45}, {-1, 1, 1}},
                                                        {{1, 1, 0}, {0, 0, 10}, {-1, 1, 1}}},
                                           ReparentCase{"FlippedOnYAndTurned",
                                                        {},
                                                        {{0, 3, 0}, {0, 0, 90}, {1, -1, 1}},
                                                        {{-2, 1, 0}, {0, 0, 30}, {2, 2, 1}}},
                                           ReparentCase{"MirroredGrandparent",
                                                        {{5, 0, 0}, {0, 0, 20}, {-2, 2, 1}},
                                                        {{1, 1, 0}, {0, 0, 90}, {1, 1, 1}},
                                                        {{0, 0, 0}, {0, 0, 45}, {0.5f, 0.5f, 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoundTripCase {
  const char* name;
  Pose parent;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public CoreTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, WorldAndLocalConvertBothWays) {
  GoLive();
  GameObject* parent = Make("Parent");
  Apply(parent->GetTransform(), GetParam().parent);
  Transform& t = Make("Child", parent)->GetTransform();

  const Vector3 world{3, -2, 1};
  t.SetPosition(world);
  ExpectNear(t.Position(), world, "position");
  // Checks the stored local value through the parent. For Scaled, it should be (1, -1, 1), because
  // (2, -3, 1) is divided by (2, 3, 1).
  ExpectNear(parent->GetTransform().TransformPoint(t.LocalPosition()), world, "local position");

  const Quaternion rot = Quaternion::Euler(0, 0, 33);
  t.SetRotation(rot);
  ExpectSameRotation(t.Rotation(), rot, "rotation");

  const Vector3 p{0.5f, -4, 2};
  ExpectNear(t.InverseTransformPoint(t.TransformPoint(p)), p, "point");
  ExpectNear(t.TransformPoint(t.InverseTransformPoint(p)), p, "point back");
}

// No scale here has a zero component, since such a parent could not be inverted.
INSTANTIATE_TEST_SUITE_P(
    Parents, RoundTripTest,
    ::testing::Values(RoundTripCase{"Identity", {}},
                      RoundTripCase{"Rotated", {{1, 1, 0}, {0, 0, 90}, {1, 1, 1}}},
                      RoundTripCase{"Scaled", {{1, 1, 0}, {0, 0, 0}, {2, 3, 1}}},
                      RoundTripCase{"Mirrored", {{-1, 0, 0}, {0, 0, 0}, {-1, 1, 1}}},
                      RoundTripCase{"MirroredAndRotated", {{0, 2, 0}, {0, 0, 135}, {-1, 2, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

class TransformTest : public CoreTest {};

TEST_F(TransformTest, MovingAParentMovesTheChildren) {
  GoLive();
  GameObject* parent = Make("Parent");
  Transform& child = Make("Child", parent)->GetTransform();
  child.SetLocalPosition({1, 0, 0});
  // Read after the child's own edit, so the later increase can come only from the parent's
  // changes.
  uint64_t version = child.Version();
  parent->GetTransform().SetLocalEulerAngles({0, 0, 90});
  parent->GetTransform().SetLocalPosition({0, 5, 0});
  // The parent turns (1, 0, 0) to (0, 1, 0), then its offset adds 5 on Y.
  ExpectNear(child.Position(), {0, 6, 0}, "child follows");
  EXPECT_GT(child.Version(), version);
}

TEST_F(TransformTest, MirroringMirrorsTheChildren) {
  GoLive();
  GameObject* parent = Make("Parent");
  Transform& child = Make("Child", parent)->GetTransform();
  child.SetLocalPosition({2, 1, 0});
  parent->GetTransform().SetLocalScale({-1, 1, 1});
  ExpectNear(child.Position(), {-2, 1, 0}, "mirrored");
}

TEST_F(TransformTest, APlaceUnderItsOwnDescendantIsRefused) {
  GoLive();
  GameObject* a = Make("A");
  GameObject* b = Make("B", a);
  // Created before the call so that it can catch the error; the refused move must leave both
  // parent links unchanged.
  LogRecorder log;
  a->SetParent(b);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_TRUE(log.Has("own descendant", LogLevel::Error));
}

TEST_F(TransformTest, ReparentingFollowsTheNewParentsActivity) {
  GoLive();
  GameObject* hidden = Make("Hidden", nullptr, false);
  GameObject* shown = Make("Shown");
  GameObject* item = Make("Item", shown);
  item->SetParent(hidden);
  // Activity in the hierarchy depends on the ancestors, while the item's own flag survives the
  // move.
  EXPECT_FALSE(item->ActiveInHierarchy());
  EXPECT_TRUE(item->ActiveSelf());
  item->SetParent(shown);
  EXPECT_TRUE(item->ActiveInHierarchy());
  EXPECT_EQ(item->Path(), "Shown/Item");
}

TEST_F(TransformTest, SiblingOrder) {
  GoLive();
  GameObject* p = Make("P");
  for (const char* n : {"A", "B", "C"}) Make(n, p);
  // Moving C to the front gives C, A, B. Index 99 is then clamped to the last place, giving A, B,
  // C.
  p->Find("C")->SetSiblingIndex(0);
  EXPECT_EQ(p->Child(0)->Name, "C");
  EXPECT_EQ(p->Find("A")->SiblingIndex(), 1);
  p->Find("C")->SetSiblingIndex(99);
  EXPECT_EQ(p->Child(2)->Name, "C");
}

}  // namespace
}  // namespace platform
