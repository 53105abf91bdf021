#pragma once
#include "platform/physics/Collider2D.h"

namespace platform {

// A rectangle of `Size` centred on `Offset` in the object's own space.
class BoxCollider2D : public Collider2D {
 public:
  Vector2 Size{1, 1};
  static void Describe(Schema<BoxCollider2D>& s);

 protected:
  void BuildOutline(const Matrix34& toWorld, const Transform& transform,
                    WorldShape& out) const override;
};

}  // namespace platform
