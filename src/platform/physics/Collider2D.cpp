/*
 * Ties a collider's life to Physics2D, which is told when it is enabled, disabled and destroyed,
 * and works out its world outline on demand.
 */
#include "platform/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Physics2D.h"

namespace platform {

FARM_REGISTER_COMPONENT(Collider2D);

Collider2D::Collider2D() : serial_(Physics2D::NextSerial()) {}

Collider2D::~Collider2D() { Physics2D::Forget(*this); }

void Collider2D::OnEnable() { Physics2D::Enter(*this); }
void Collider2D::OnDisable() { Physics2D::Leave(*this); }
void Collider2D::OnDestroy() { Physics2D::Destroyed(*this); }

// Rebuilt on each call, so it follows the transform; the reference is to one buffer that the next
// call overwrites.
const WorldShape& Collider2D::WorldOutline() const {
  if (!GetGameObject()) {
    outline_.Clear();
    return outline_;
  }
  const Transform& t = GetTransform();
  BuildOutline(t.LocalToWorld(), t, outline_);
  return outline_;
}

void Collider2D::Describe(Schema<Collider2D>& s) {
  s.Field("IsTrigger", &Collider2D::IsTrigger).Field("Offset", &Collider2D::Offset);
}

}  // namespace platform
