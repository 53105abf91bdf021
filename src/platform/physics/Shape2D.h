#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// An axis-aligned rectangle in the world plane.
struct Aabb2 {
  Vector2 Min{};
  Vector2 Max{};
  bool Overlaps(const Aabb2& o) const {
    return Min.x <= o.Max.x && o.Min.x <= Max.x && Min.y <= o.Max.y && o.Min.y <= Max.y;
  }
  bool Contains(Vector2 p) const {
    return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y;
  }
  Vector2 Center() const { return (Min + Max) * 0.5f; }
};

// An outline's figures without its bounds: a circle when `Count` is 0, else a polygon of `Count`
// points (three or more) at `Points`.
struct OutlineView {
  Vector2 Center{};
  float Radius = 0;
  const Vector2* Points = nullptr;
  uint32_t Count = 0;
};

// A collider's outline in the world plane (x, y; z is ignored): a circle or a simple polygon,
// convex or not. Touching counts as overlapping.
struct WorldShape {
  enum class Kind { None, Circle, Polygon };
  Kind ShapeKind = Kind::None;
  Vector2 Center{};             // circle
  float Radius = 0;             // circle
  std::vector<Vector2> Points;  // polygon, in order around the outline
  Aabb2 Bounds;

  void SetCircle(Vector2 center, float radius);
  // Takes the points already in `Points`; fewer than three leaves no shape.
  void FinishPolygon();
  void Clear();

  bool Contains(Vector2 p) const;
  // A circle or polygon only.
  OutlineView View() const;
};

bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
// The figures overlap, their bounds taken as overlapping already.
bool OutlinesOverlap(const OutlineView& a, const OutlineView& b);

}  // namespace platform
