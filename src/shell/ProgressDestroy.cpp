/*
 * Counts progress calls and, once DestroyOnProgress is reached, spawns the particle effect at the
 * object's place and deactivates or destroys the object; DestroyObject can also be called
 * directly, whatever the count.
 */
#include "shell/ProgressDestroy.h"

#include "platform/core/TypeRegistry.h"
#include "shell/Effects.h"

namespace farm {

namespace {
[[maybe_unused]] const bool registered =
    TypeRegistry::Instance().Register<ProgressDestroy>("Destroy");
}

void ProgressDestroy::Describe(Schema<ProgressDestroy>& s) {
  s.Field("DestroyParticles", &ProgressDestroy::DestroyParticles)
      .Field("OffsetZ", &ProgressDestroy::OffsetZ)
      .Field("IsDisable", &ProgressDestroy::IsDisable)
      .Field("DestroyOnProgress", &ProgressDestroy::DestroyOnProgress)
      .Method("UpdateProgress", &ProgressDestroy::UpdateProgress)
      .Method("DestroyObject", &ProgressDestroy::DestroyObject);
}

void ProgressDestroy::UpdateProgress() {
  ++_progress;
  if (_progress >= DestroyOnProgress) DestroyObject();
}

void ProgressDestroy::DestroyObject() {
  GameObject& self = Owner();
  if (platform::Transform* particles = DestroyParticles.Get()) {
    Vector3 at = GetTransform().Position();
    // OffsetZ replaces the z coordinate rather than being added to it: an object at z 3 with
    // OffsetZ -2 leaves its effect at -2.
    at.z = OffsetZ;
    SpawnEffect(particles->Owner(), at, Quaternion{}, nullptr, 1.0f);
  }
  if (IsDisable) {
    self.SetActive(false);
  } else {
    platform::Destroy(&self);
  }
}

}  // namespace farm
