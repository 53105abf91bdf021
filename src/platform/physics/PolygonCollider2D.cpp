/*
 * Carries the authored points into world space and leaves kind, bounds and centre to
 * FinishPolygon, which turns fewer than three points into no shape at all.
 */
#include "platform/physics/PolygonCollider2D.h"

#include "platform/core/TypeRegistry.h"

namespace platform {

FARM_REGISTER_COMPONENT(PolygonCollider2D);

void PolygonCollider2D::Describe(Schema<PolygonCollider2D>& s) {
  s.Base<Collider2D>("Collider2D").Field("Points", &PolygonCollider2D::Points);
}

void PolygonCollider2D::BuildOutline(const Matrix34& toWorld, const Transform&,
                                     WorldShape& out) const {
  out.Points.resize(Points.size());
  for (size_t i = 0; i < Points.size(); ++i) out.Points[i] = ToWorld(toWorld, Points[i]);
  out.FinishPolygon();
}

}  // namespace platform
