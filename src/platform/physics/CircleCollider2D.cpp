/*
 * Builds a circle's world outline from its transformed centre and a scaled radius.
 */
#include "platform/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/TypeRegistry.h"

namespace platform {

FARM_REGISTER_COMPONENT(CircleCollider2D);

void CircleCollider2D::Describe(Schema<CircleCollider2D>& s) {
  s.Base<Collider2D>("Collider2D").Field("Radius", &CircleCollider2D::Radius);
}

void CircleCollider2D::BuildOutline(const Matrix34& toWorld, const Transform& transform,
                                    WorldShape& out) const {
  Vector3 scale = transform.LossyScale();
  // Absolute values keep the radius from turning negative under mirroring: scale (-3, 2) gives k
  // 3, so Radius 0.5 becomes 1.5.
  float k = std::max(std::fabs(scale.x), std::fabs(scale.y));
  out.SetCircle(ToWorld(toWorld, {0, 0}), Radius * k);
}

}  // namespace platform
