/*
 * Builds a rectangle's world outline by placing its four local corners with ToWorld, so rotation,
 * scale and Offset apply to each corner.
 */
#include "platform/physics/BoxCollider2D.h"

#include <cmath>

#include "platform/core/TypeRegistry.h"

namespace platform {

FARM_REGISTER_COMPONENT(BoxCollider2D);

void BoxCollider2D::Describe(Schema<BoxCollider2D>& s) {
  s.Base<Collider2D>("Collider2D").Field("Size", &BoxCollider2D::Size);
}

void BoxCollider2D::BuildOutline(const Matrix34& toWorld, const Transform&, WorldShape& out) const {
  // A negative Size gives the same box: {2, -4} yields hx 1 and hy 2.
  float hx = std::fabs(Size.x) * 0.5f, hy = std::fabs(Size.y) * 0.5f;
  out.Points.resize(4);
  out.Points[0] = ToWorld(toWorld, {-hx, -hy});
  out.Points[1] = ToWorld(toWorld, {hx, -hy});
  out.Points[2] = ToWorld(toWorld, {hx, hy});
  out.Points[3] = ToWorld(toWorld, {-hx, hy});
  out.FinishPolygon();
}

}  // namespace platform
