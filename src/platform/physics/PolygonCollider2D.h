#pragma once
#include <vector>

#include "platform/physics/Collider2D.h"

namespace platform {

// A simple polygon (convex or not) through `Points` in the object's own space, in order around
// the outline. With fewer than three points it touches nothing.
class PolygonCollider2D : public Collider2D {
 public:
  std::vector<Vector2> Points;
  static void Describe(Schema<PolygonCollider2D>& s);

 protected:
  void BuildOutline(const Matrix34& toWorld, const Transform& transform,
                    WorldShape& out) const override;
};

}  // namespace platform
