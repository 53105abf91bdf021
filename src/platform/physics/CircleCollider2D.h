#pragma once
#include "platform/physics/Collider2D.h"

namespace platform {

// A circle of `Radius` around `Offset`; the radius grows with the larger of the object's x and y
// world scale, so a circle stays a circle.
class CircleCollider2D : public Collider2D {
 public:
  float Radius = 0.5f;
  static void Describe(Schema<CircleCollider2D>& s);

 protected:
  void BuildOutline(const Matrix34& toWorld, const Transform& transform,
                    WorldShape& out) const override;
};

}  // namespace platform
