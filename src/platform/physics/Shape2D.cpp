/*
 * Builds world-space outlines, circles or simple polygons, and decides whether two overlap or one
 * holds a point. The exact tests take an outline as a view in which zero points means a circle, so
 * a shape of kind None must be turned away before it gets there. Touching counts as overlapping.
 * Bounds, set along with the outline, reject distant cases before the loops over edges.
 */
#include "platform/physics/Shape2D.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Positive when b lies left of the line from o through a, zero when all three are collinear:
// (0,0), (2,0), (1,1) gives 2*1 - 0*1 = 2.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int Sign(float v) { return (v > 0) - (v < 0); }

// `p` lies on segment ab, given that it is collinear with it.
bool WithinSegmentBox(Vector2 a, Vector2 b, Vector2 p) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

bool SegmentsIntersect(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  int d1 = Sign(Cross(c, d, a));
  int d2 = Sign(Cross(c, d, b));
  int d3 = Sign(Cross(a, b, c));
  int d4 = Sign(Cross(a, b, d));
  // Each segment's ends lie strictly on opposite sides of the other. A zero sign is an end on the
  // other's line, left to the box checks below, which also catch collinear overlap.
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  if (d1 == 0 && WithinSegmentBox(c, d, a)) return true;
  if (d2 == 0 && WithinSegmentBox(c, d, b)) return true;
  if (d3 == 0 && WithinSegmentBox(a, b, c)) return true;
  if (d4 == 0 && WithinSegmentBox(a, b, d)) return true;
  return false;
}

float SegmentDistanceSquared(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 ab = b - a;
  Vector2 ap = p - a;
  float len2 = ab.x * ab.x + ab.y * ab.y;
  // A segment of zero length would divide by zero, so it is measured as the point a.
  float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
  Vector2 q = a + ab * t;
  Vector2 d = p - q;
  return d.x * d.x + d.y * d.y;
}

bool PolygonContains(const Vector2* poly, size_t n, Vector2 p) {
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    Vector2 a = poly[j], b = poly[i];
    if (Cross(a, b, p) == 0 && WithinSegmentBox(a, b, p)) return true;  // on the outline
    // Counts edges crossed by a ray going right from p. Being strict on one side only, it counts a
    // vertex shared by two edges once and skips horizontal edges, which would divide by zero
    // below.
    if ((b.y > p.y) != (a.y > p.y)) {
      float x = b.x + (p.y - b.y) * (a.x - b.x) / (a.y - b.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

bool PolygonsOverlap(const Vector2* a, size_t an, const Vector2* b, size_t bn) {
  // One holds a corner of the other, or their outlines cross.
  if (PolygonContains(b, bn, a[0]) || PolygonContains(a, an, b[0])) return true;
  for (size_t i = 0, pi = an - 1; i < an; pi = i++) {
    for (size_t j = 0, pj = bn - 1; j < bn; pj = j++) {
      if (SegmentsIntersect(a[pi], a[i], b[pj], b[j])) return true;
    }
  }
  return false;
}

bool CirclePolygonOverlap(Vector2 c, float r, const Vector2* poly, size_t n) {
  // A centre deep inside can be farther than r from every edge.
  if (PolygonContains(poly, n, c)) return true;
  float r2 = r * r;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    if (SegmentDistanceSquared(c, poly[j], poly[i]) <= r2) return true;
  }
  return false;
}

}  // namespace

void WorldShape::SetCircle(Vector2 center, float radius) {
  ShapeKind = Kind::Circle;
  Center = center;
  // A negative radius would turn the bounds inside out.
  Radius = std::fabs(radius);
  Points.clear();
  Bounds = {{center.x - Radius, center.y - Radius}, {center.x + Radius, center.y + Radius}};
}

void WorldShape::FinishPolygon() {
  if (Points.size() < 3) {
    Clear();
    return;
  }
  ShapeKind = Kind::Polygon;
  Bounds = {Points[0], Points[0]};
  for (Vector2 p : Points) {
    Bounds.Min = {std::min(Bounds.Min.x, p.x), std::min(Bounds.Min.y, p.y)};
    Bounds.Max = {std::max(Bounds.Max.x, p.x), std::max(Bounds.Max.y, p.y)};
  }
  Center = Bounds.Center();
}

void WorldShape::Clear() {
  ShapeKind = Kind::None;
  Points.clear();
  Bounds = {};
}

bool WorldShape::Contains(Vector2 p) const {
  switch (ShapeKind) {
    case Kind::None:
      return false;
    case Kind::Circle: {
      Vector2 d = p - Center;
      return d.x * d.x + d.y * d.y <= Radius * Radius;
    }
    case Kind::Polygon:
      return Bounds.Contains(p) && PolygonContains(Points.data(), Points.size(), p);
  }
  return false;
}

bool OutlinesOverlap(const OutlineView& a, const OutlineView& b) {
  if (a.Count == 0 && b.Count == 0) {
    Vector2 d = a.Center - b.Center;
    float r = a.Radius + b.Radius;
    return d.x * d.x + d.y * d.y <= r * r;
  }
  if (a.Count == 0) return CirclePolygonOverlap(a.Center, a.Radius, b.Points, b.Count);
  if (b.Count == 0) return CirclePolygonOverlap(b.Center, b.Radius, a.Points, a.Count);
  return PolygonsOverlap(a.Points, a.Count, b.Points, b.Count);
}

OutlineView WorldShape::View() const {
  if (ShapeKind == Kind::Circle) return {Center, Radius, nullptr, 0};
  // Radius may be left from an earlier circle, as FinishPolygon does not reset it.
  return {Center, 0, Points.data(), static_cast<uint32_t>(Points.size())};
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  using K = WorldShape::Kind;
  if (a.ShapeKind == K::None || b.ShapeKind == K::None) return false;
  if (!a.Bounds.Overlaps(b.Bounds)) return false;
  return OutlinesOverlap(a.View(), b.View());
}

}  // namespace platform
