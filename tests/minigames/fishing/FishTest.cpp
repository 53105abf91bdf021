/*
 * Checks the fish's swimming and reset, and the geometry of a cast. The swimming cases use a pond
 * with a single fish, turned before it is activated, since activation starts the swim. The reset
 * cases use the full scene, because a fish may be on the hook or under another parent when it is
 * put back. The cast cases need no scene: direction and angle are computed from the points alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "minigames/fishing/FishingFixture.h"
#include "platform/render/SpriteRenderer.h"
#include "support/CaseNames.h"

namespace farm {
namespace {

using testing::FishingTest;

struct SwimCase {
  const char* name;
  Vector3 scale;
  float rotationY;
  float rotationZ;
  // Unit direction of the swim; the distance covered is this times the fish's speed.
  Vector3 expected;
};

class FishSwimTest : public FishingTest, public ::testing::WithParamInterface<SwimCase> {};

// A fish swims the way it faces, however it was turned round: mirrored, rotated, or both.
TEST_P(FishSwimTest, SwimsTheWayItFaces) {
  const SwimCase& c = GetParam();
  Load(R"({"objects": [{"name": "Pond", "children": [
    {"name": "Fish", "active": false, "components": [
      {"type": "BoxCollider2D", "Size": [0.4, 0.2], "IsTrigger": true},
      {"type": "Fish", "BoxCollider2D": "#BoxCollider2D"}]}]}]})");
  // The fish is inactive in the scene data, so it can be scaled and turned before it starts to
  // swim.
  Fish* fish = Find<Fish>("Pond/Fish");
  Transform& t = fish->GetTransform();
  t.SetLocalScale(c.scale);
  t.SetRotation(Quaternion::Euler(0, c.rotationY, c.rotationZ));
  Vector3 d = fish->SwimDirection();
  EXPECT_NEAR(d.x, c.expected.x, 1e-4f);
  EXPECT_NEAR(d.y, c.expected.y, 1e-4f);

  fish->Owner().SetActive(true);
  // Read after activation, and only checked against its range, as the exact value is not fixed.
  // The distance below is measured against the value read here.
  const float speed = fish->Speed;
  EXPECT_GE(speed, Fish::MinSpeed);
  EXPECT_LE(speed, Fish::MaxSpeed);
  const Vector3 start = t.Position();
  RunFor(1.0);
  const Vector3 moved = t.Position() - start;
  EXPECT_NEAR(moved.x, c.expected.x * speed, 0.05f) << "one second of swimming";
  EXPECT_NEAR(moved.y, c.expected.y * speed, 0.05f);
}

// As drawn, a fish faces left, (-1, 0). For MirroredAndTilted, the scale turns that into (1, 0)
// and the 90 degrees about z into (0, 1). For UpsideDown, the y scale leaves (-1, 0) as it is and
// the 180 degrees give (1, 0).
INSTANTIATE_TEST_SUITE_P(
    Facing, FishSwimTest,
    ::testing::Values(SwimCase{"AsDrawn", {1, 1, 1}, 0, 0, {-1, 0, 0}},
                      SwimCase{"MirroredByScale", {-1, 1, 1}, 0, 0, {1, 0, 0}},
                      SwimCase{"TurnedByRotation", {1, 1, 1}, 180, 0, {1, 0, 0}},
                      SwimCase{"MirroredAndTilted", {-1, 1, 1}, 0, 90, {0, 1, 0}},
                      SwimCase{"UpsideDown", {1, -1, 1}, 0, 180, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

class FishResetTest : public FishingTest {};

// Whatever happened to a fish, its reset puts it back under the pond, hidden, in its place,
// with its collider on and drawn behind the list again.
TEST_F(FishResetTest, AResetFishIsHiddenUnderThePondWithItsColliderOn) {
  LoadScene();
  StartGame();
  enum class Before { Swimming, Caught, ColliderOff, MovedElsewhere };
  struct Case {
    const char* name;
    Before before;
  };
  const Case cases[] = {{"swimming", Before::Swimming},
                        {"caught", Before::Caught},
                        {"collider off", Before::ColliderOff},
                        {"moved elsewhere", Before::MovedElsewhere}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fish* fish = FishAt(2);
    // Place, parent and sorting order are noted before the fish is disturbed, to compare with
    // after the reset.
    const Vector3 home = fish->Position;
    GameObject* pond = fish->Owner().Parent();
    auto* renderer = fish->Owner().GetComponent<platform::SpriteRenderer>();
    const int order = renderer->SortingOrder;
    switch (c.before) {
      case Before::Swimming:
        fish->Owner().SetActive(true);
        RunFor(0.5);
        break;
      case Before::Caught:
        fish->Owner().SetActive(true);
        fish->BoxCollider2D->SetEnabled(false);
        boat->CatchFish(fish);
        // Short enough that the rod is still on its way back, so the reset takes the fish off the
        // hook in the middle of a catch.
        RunFor(0.2);
        break;
      case Before::ColliderOff:
        fish->BoxCollider2D->SetEnabled(false);
        break;
      case Before::MovedElsewhere:
        // A reset that only restored the position would leave the fish under the list; the parent
        // has to be restored too.
        fish->GetTransform().SetParent(&list->GetTransform(), true);
        fish->GetTransform().SetPosition({1, 1, 0});
        break;
    }
    fish->ResetToDefault();
    EXPECT_FALSE(fish->Owner().ActiveSelf());
    EXPECT_EQ(fish->Owner().Parent(), pond);
    EXPECT_TRUE(fish->BoxCollider2D->Enabled());
    EXPECT_EQ(fish->RoutineCount(), 0u) << "it does not swim on";
    EXPECT_EQ(renderer->SortingOrder, order);
    Vector3 p = fish->GetTransform().Position();
    EXPECT_NEAR(p.x, home.x, 1e-4f);
    EXPECT_NEAR(p.y, home.y, 1e-4f);
    // Switches the boat off and on so that the next case does not start with a catch left from
    // this one.
    boat->Owner().SetActive(false);
    boat->Owner().SetActive(true);
  }
}

TEST_F(FishResetTest, AFishReachingTheFarSideGoesBackToThePoolAndCanBeReleasedAgain) {
  LoadScene();
  StartGame();
  Fish* fish = FishInWater(2, {2.9f, -0.3f, 0});
  // Out of the pool first, so that finding the fish there at the end shows that the edge put it
  // back.
  boat->RemoveFish(fish);
  // FishInWater had stopped the fish; it meets the edge while swimming, as in play.
  fish->StartMove();
  // Fish2 swims to the left: send it to the left edge's collider.
  fish->GetTransform().SetPosition({-3.3f, -0.3f, 0});
  Frames(3);
  EXPECT_FALSE(fish->Owner().ActiveSelf());
  bool inPool = false;
  for (auto& f : boat->Pool()) inPool |= f.Get() == fish;
  EXPECT_TRUE(inPool);
  EXPECT_NEAR(fish->GetTransform().Position().x, 2.9f, 1e-4f) << "back at its start";
}

struct CastCase {
  const char* name;
  Vector3 point;
  // Unit length, or zero when the point is on the rod.
  Vector3 direction;
  // In degrees, and negative for points to the right of the rod.
  float angle;
};

class CastTest : public ::testing::TestWithParam<CastCase> {};

// The rod rests upright at the origin; a cast swings it to face the tapped point.
TEST_P(CastTest, DirectionAndSwingFollowTheTappedPoint) {
  const CastCase& c = GetParam();
  const Vector3 rod{0, 0, 0}, up{0, 1, 0};
  Vector3 d = FishRodBehaviour::CastDirection(rod, c.point);
  EXPECT_NEAR(d.x, c.direction.x, 1e-4f);
  EXPECT_NEAR(d.y, c.direction.y, 1e-4f);
  EXPECT_FLOAT_EQ(d.z, 0);
  EXPECT_NEAR(FishRodBehaviour::CastAngle(rod, up, c.point), c.angle, 1e-3f);
  // The swung rod's hook (pointing down at rest) points along the cast.
  if (c.direction.Magnitude() > 0) {
    // The rod turns by the negated angle. For DownRight, -45 becomes a turn of +45 degrees, which
    // takes the hook from (0, -1) to (0.707, -0.707). Points on the rod are left out, as a zero
    // direction gives nothing to compare with.
    Vector3 hook = Quaternion::Euler(0, 0, -c.angle) * Vector3{0, -1, 0};
    EXPECT_NEAR(hook.x, c.direction.x, 1e-3f);
    EXPECT_NEAR(hook.y, c.direction.y, 1e-3f);
  }
}

// DepthIgnored has z 5 and must give the same result as a point straight below. AlmostOnTheRod
// lies 0.000001 away and must count as no distance, not be stretched to a full-length direction.
INSTANTIATE_TEST_SUITE_P(
    Points, CastTest,
    ::testing::Values(CastCase{"StraightDown", {0, -2, 0}, {0, -1, 0}, 0},
                      CastCase{"DownRight", {1, -1, 0}, {0.70711f, -0.70711f, 0}, -45},
                      CastCase{"DownLeft", {-1, -1, 0}, {-0.70711f, -0.70711f, 0}, 45},
                      CastCase{"Right", {3, 0, 0}, {1, 0, 0}, -90},
                      CastCase{"DepthIgnored", {0, -1, 5}, {0, -1, 0}, 0},
                      CastCase{"OnTheRod", {0, 0, 0}, {0, 0, 0}, 180},
                      CastCase{"AlmostOnTheRod", {0, 0.000001f, 0}, {0, 0, 0}, 180}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
