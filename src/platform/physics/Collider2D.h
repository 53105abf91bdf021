#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/physics/Shape2D.h"

namespace platform {

// A 2D collider: an outline in the world plane, placed by its object's transform (position,
// rotation about z, scale, mirroring). It takes part in contacts while it is enabled and its object
// is active in the hierarchy. There are no solid bodies: a pair of colliders makes a contact when
// either is a trigger (see Physics2D for the events).
class Collider2D : public Component {
 public:
  Collider2D();
  ~Collider2D() override;

  bool IsTrigger = false;
  // Shifts the outline in the object's own space.
  Vector2 Offset{};

  // The outline in the world now.
  const WorldShape& WorldOutline() const;
  Aabb2 Bounds() const { return WorldOutline().Bounds; }
  bool OverlapPoint(Vector2 worldPoint) const { return WorldOutline().Contains(worldPoint); }
  // Enabled and on an object that is active in the hierarchy.
  bool InSimulation() const { return simIndex_ >= 0; }

  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

  static void Describe(Schema<Collider2D>& s);

 protected:
  // Writes the outline for an object placed by `toWorld` (its transform `transform`).
  virtual void BuildOutline(const Matrix34& toWorld, const Transform& transform,
                            WorldShape& out) const = 0;
  Vector2 ToWorld(const Matrix34& toWorld, Vector2 local) const {
    Vector3 w = toWorld.MultiplyPoint({local.x + Offset.x, local.y + Offset.y, 0});
    return {w.x, w.y};
  }

 private:
  friend class Physics2D;
  friend struct Physics2DWorld;
  uint32_t serial_ = 0;  // creation order, for stable pair keys and event order
  uint32_t epoch_ = 0;   // bumps each time it leaves the simulation
  int simIndex_ = -1;
  std::vector<Collider2D*> partners_;  // colliders it is in contact with
  mutable WorldShape outline_;
};

}  // namespace platform
