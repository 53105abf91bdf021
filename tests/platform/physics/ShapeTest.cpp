/*
 * Compares box, circle and polygon colliders with tables of expected answers for shape overlap and
 * point queries. A case describes its collider as a Desc, built by BoxAt or CircleAt and altered
 * by With, and ShapeTest::Make turns that into a scene object. Overlap cases pass two world
 * outlines straight to ShapesOverlap, so no physics step, layer or trigger flag takes part. Point
 * cases ask the collider itself and then the whole world, and both must agree. Most numbers sit
 * just inside or just outside a boundary, so changing a size or position usually means working the
 * case out again.
 */
#include <functional>

#include "PhysicsFixture.h"

namespace platform::testing {
namespace {

// One collider on its own object: placement and shape.
struct Desc {
  // Make reads only the shape field of the chosen kind: size for Box, radius for Circle, points
  // for Polygon. That is why polygon cases can start from BoxAt and switch the kind; the leftover
  // size is ignored.
  enum Kind { Box, Circle, Polygon } kind = Box;
  Vector2 at{};
  float degrees = 0;
  Vector2 scale{1, 1};
  Vector2 size{1, 1};
  float radius = 0.5f;
  std::vector<Vector2> points;
  // Given in the object's own space, so the object's scale and rotation act on it too.
  Vector2 offset{};
};

Desc BoxAt(float x, float y, Vector2 size = {1, 1}) {
  Desc s;
  s.at = {x, y};
  s.size = size;
  return s;
}
Desc CircleAt(float x, float y, float r) {
  Desc s;
  s.kind = Desc::Circle;
  s.at = {x, y};
  s.radius = r;
  return s;
}
// Takes the description by value, so the edit touches a copy and the result can be written inline
// in a table entry.
Desc With(Desc s, std::function<void(Desc&)> f) {
  f(s);
  return s;
}

// A 3 by 3 outline with a notch between x = 1 and x = 2, open at the top and closed below y = 1.
// The point (1.5, 2) is inside its bounding box but outside the shape.
const std::vector<Vector2> kUShape = {{0, 0}, {3, 0}, {3, 3}, {2, 3},
                                      {2, 1}, {1, 1}, {1, 3}, {0, 3}};

class ShapeTest : public PhysicsFixture {
 protected:
  // The object is created without a parent, so the local scale set here is also its world scale.
  // IsTrigger keeps its default.
  Collider2D* Make(const std::string& name, const Desc& s) {
    GameObject* g = scene().CreateObject(name);
    Transform& t = g->GetTransform();
    t.SetPosition({s.at.x, s.at.y, 0});
    t.SetEulerAngles({0, 0, s.degrees});
    t.SetLocalScale({s.scale.x, s.scale.y, 1});
    Collider2D* c = nullptr;
    // Each cast is valid because the component was just added with that type. A new Kind needs its
    // own case, since c would otherwise still be null when the offset is set.
    switch (s.kind) {
      case Desc::Box:
        c = g->AddComponent<BoxCollider2D>();
        static_cast<BoxCollider2D*>(c)->Size = s.size;
        break;
      case Desc::Circle:
        c = g->AddComponent<CircleCollider2D>();
        static_cast<CircleCollider2D*>(c)->Radius = s.radius;
        break;
      case Desc::Polygon:
        c = g->AddComponent<PolygonCollider2D>();
        static_cast<PolygonCollider2D*>(c)->Points = s.points;
        break;
    }
    c->Offset = s.offset;
    return c;
  }
};

struct OverlapCase {
  const char* name;
  Desc a;
  Desc b;
  bool overlap;
};

// ShapeTest already brings in the gtest base class, so only the parameter interface is added here.
class ShapeOverlapTest : public ShapeTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(ShapeOverlapTest, OverlapIsExactAndSymmetric) {
  const OverlapCase& c = GetParam();
  Collider2D* a = Make("A", c.a);
  Collider2D* b = Make("B", c.b);
  // Asked in both orders because containment has an inner and an outer shape, and the answer must
  // not depend on which one comes first.
  EXPECT_EQ(ShapesOverlap(a->WorldOutline(), b->WorldOutline()), c.overlap);
  EXPECT_EQ(ShapesOverlap(b->WorldOutline(), a->WorldOutline()), c.overlap);
}

// Touching counts as overlap: unit boxes at 0 and 1 share the edge x = 0.5, while 1.01 leaves a
// gap. The turned box reaches 0.707 and the other half a unit, 1.207 together, so 1.2 overlaps and
// 1.22 does not. The box corner is at (0.5, 0.5): a circle at 0.9 is 0.566 away, beyond its radius
// of 0.5, and one at 0.8 is 0.424 away.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeOverlapTest,
    ::testing::Values(
        OverlapCase{"BoxesApart", BoxAt(0, 0), BoxAt(1.01f, 0), false},
        OverlapCase{"BoxesTouching", BoxAt(0, 0), BoxAt(1, 0), true},
        OverlapCase{"BoxInsideBox", BoxAt(0, 0, {4, 4}), BoxAt(0.5f, 0.5f, {0.5f, 0.5f}), true},
        // Turned 45 degrees, the corner reaches 0.707 from the centre.
        OverlapCase{"RotatedCornerReaches", With(BoxAt(0, 0), [](Desc& s) { s.degrees = 45; }),
                    BoxAt(1.2f, 0), true},
        OverlapCase{"RotatedCornerFallsShort", With(BoxAt(0, 0), [](Desc& s) { s.degrees = 45; }),
                    BoxAt(1.22f, 0), false},
        OverlapCase{"CircleMissesBoxCorner", BoxAt(0, 0), CircleAt(0.9f, 0.9f, 0.5f), false},
        OverlapCase{"CircleTouchesBoxCorner", BoxAt(0, 0), CircleAt(0.8f, 0.8f, 0.5f), true},
        OverlapCase{"CircleInsideBox", BoxAt(0, 0, {4, 4}), CircleAt(0, 0, 0.5f), true},
        OverlapCase{"CirclesApart", CircleAt(0, 0, 0.5f), CircleAt(1.01f, 0, 0.5f), false},
        OverlapCase{"CirclesTouching", CircleAt(0, 0, 0.5f), CircleAt(1, 0, 0.5f), true},
        // The radius follows the larger of the x and y scale.
        OverlapCase{"ScaledCircleGrows",
                    With(CircleAt(0, 0, 0.5f),
                         [](Desc& s) {
                           // Only y is stretched, yet the circle must grow along x as well: the
                           // radius becomes 0.5 * 3 = 1.5 and passes the box's left edge at 1.4.
                           s.scale = {1, 3};
                         }),
                    BoxAt(1.9f, 0), true},
        OverlapCase{"UnscaledCircleDoesNot", CircleAt(0, 0, 0.5f), BoxAt(1.9f, 0), false},
        // The offset turns with the object: (1, 0) turned 90 degrees is (0, 1).
        OverlapCase{"OffsetTurnsWithObject",
                    With(BoxAt(0, 0, {0.2f, 0.2f}),
                         [](Desc& s) {
                           s.degrees = 90;
                           s.offset = {1, 0};
                         }),
                    BoxAt(0, 1, {0.2f, 0.2f}), true},
        OverlapCase{"OffsetNotLeftUnturned",
                    With(BoxAt(0, 0, {0.2f, 0.2f}),
                         [](Desc& s) {
                           // The other box waits where an unturned offset would put this one, so a
                           // hit here would mean the rotation was skipped.
                           s.degrees = 90;
                           s.offset = {1, 0};
                         }),
                    BoxAt(1, 0, {0.2f, 0.2f}), false},
        OverlapCase{"MirroredOffset",
                    With(BoxAt(0, 0, {0.2f, 0.2f}),
                         [](Desc& s) {
                           // The offset flips to (-1, 0). Mirroring one axis also reverses the
                           // direction in which the corners run, which must not change the answer.
                           s.scale = {-1, 1};
                           s.offset = {1, 0};
                         }),
                    BoxAt(-1, 0, {0.2f, 0.2f}), true},
        OverlapCase{"ConcaveNotchIsEmpty",
                    With(BoxAt(0, 0),
                         [](Desc& s) {
                           // The circle spans x 1.3 to 1.7, between the arms, so a test on the
                           // bounding box or convex hull would wrongly report a hit.
                           s.kind = Desc::Polygon;
                           s.points = kUShape;
                         }),
                    CircleAt(1.5f, 2, 0.2f), false},
        OverlapCase{"ConcaveBodyIsSolid",
                    With(BoxAt(0, 0),
                         [](Desc& s) {
                           // The circle lies wholly below the notch floor and crosses no edge, so
                           // only a containment check can find it.
                           s.kind = Desc::Polygon;
                           s.points = kUShape;
                         }),
                    CircleAt(1.5f, 0.5f, 0.2f), true},
        OverlapCase{"ConcaveArmsCrossBox",
                    With(BoxAt(0, 0),
                         [](Desc& s) {
                           // The box spans x 0.4 to 2.6 and ends in both arms, while its centre
                           // lies in the empty notch.
                           s.kind = Desc::Polygon;
                           s.points = kUShape;
                         }),
                    BoxAt(1.5f, 2.5f, {2.2f, 0.2f}), true},
        OverlapCase{"PolygonOfTwoPointsIsNothing",
                    With(BoxAt(0, 0),
                         [](Desc& s) {
                           s.kind = Desc::Polygon;
                           // The segment runs right through the other box, but fewer than three
                           // points enclose no area.
                           s.points = {{-1, 0}, {1, 0}};
                         }),
                    BoxAt(0, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PointCase {
  const char* name;
  Desc shape;
  Vector2 point;
  bool inside;
};

class OverlapPointTest : public ShapeTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(OverlapPointTest, QueryFindsTheColliderHoldingThePoint) {
  const PointCase& c = GetParam();
  Collider2D* col = Make("A", c.shape);
  EXPECT_EQ(col->OverlapPoint(c.point), c.inside);
  std::vector<Collider2D*> expected;
  if (c.inside) expected.push_back(col);
  // The scene holds one collider, so comparing the whole list also catches a duplicate. No step
  // runs after Make, so the query must see a new collider at once.
  EXPECT_EQ(Physics2D::OverlapPoint(c.point), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverlapPointTest,
    ::testing::Values(PointCase{"BoxCentre", BoxAt(2, 1), {2, 1}, true},
                      PointCase{"BoxEdge", BoxAt(2, 1), {2.5f, 1}, true},
                      PointCase{"BoxOutside", BoxAt(2, 1), {2.51f, 1}, false},
                      PointCase{"RotatedBoxCorner",
                                With(BoxAt(0, 0), [](Desc& s) { s.degrees = 45; }),
                                {0, 0.7f},
                                true},
                      PointCase{"RotatedBoxOldCorner",
                                With(BoxAt(0, 0), [](Desc& s) { s.degrees = 45; }),
                                {0.45f, 0.45f},
                                false},
                      PointCase{"CircleInside", CircleAt(0, 0, 1), {0.7f, 0.7f}, true},
                      PointCase{"CircleOutside", CircleAt(0, 0, 1), {0.72f, 0.72f}, false},
                      PointCase{"ConcaveNotch",
                                With(BoxAt(0, 0),
                                     [](Desc& s) {
                                       s.kind = Desc::Polygon;
                                       s.points = kUShape;
                                     }),
                                {1.5f, 2},
                                false},
                      PointCase{"ConcaveArm",
                                With(BoxAt(0, 0),
                                     [](Desc& s) {
                                       // The same height as the notch case, but x = 2.5 lies in
                                       // the right arm.
                                       s.kind = Desc::Polygon;
                                       s.points = kUShape;
                                     }),
                                {2.5f, 2},
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

// All five boxes share one place, so only their state decides which are found. Results are
// expected in creation order.
TEST_F(ShapeTest, QueriesSkipWhatIsOutOfTheSimulation) {
  Collider2D* on = Make("On", BoxAt(0, 0));
  Collider2D* off = Make("Off", BoxAt(0, 0));
  Collider2D* hidden = Make("Hidden", BoxAt(0, 0));
  Collider2D* trigger = Make("Trigger", BoxAt(0, 0));
  Collider2D* layered = Make("Layered", BoxAt(0, 0));
  // Two different ways out of the simulation: the collider itself is disabled, or its object is
  // inactive.
  off->SetEnabled(false);
  hidden->Owner().SetActive(false);
  trigger->IsTrigger = true;
  layered->Owner().Layer = 7;
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), (std::vector<Collider2D*>{on, trigger, layered}));
  // The mask has one bit per layer: clearing bit 7 drops only the layered box, and setting bit 7
  // alone keeps only that one.
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, ~(1u << 7)), (std::vector<Collider2D*>{on, trigger}));
  off->SetEnabled(true);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, 1u << 7), (std::vector<Collider2D*>{layered}));
  // The four are on, off, trigger and layered; hidden still sits on an inactive object.
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}).size(), 4u) << "re-enabled at once for queries";
}

}  // namespace
}  // namespace platform::testing
