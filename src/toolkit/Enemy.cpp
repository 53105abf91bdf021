/*
 * Answers a tap by spawning the burst and then removing its own object, which stays untouched if
 * it belongs to no scene.
 */
#include "toolkit/Enemy.h"

#include "platform/core/TypeRegistry.h"
#include "shell/Effects.h"

namespace farm {

FARM_REGISTER_COMPONENT(Enemy);

void Enemy::Describe(Schema<Enemy>& s) {
  s.Field("DeathParticles", &Enemy::DeathParticles)
      .Field("IsDestroyOnClick", &Enemy::IsDestroyOnClick)
      .Method("OnClick", &Enemy::OnClick);
}

void Enemy::OnClick() {
  platform::Transform* particles = DeathParticles.Get();
  if (!particles) return;
  GameObject& self = Owner();
  Scene* scene = self.GetScene();
  if (!scene) return;
  Vector3 at = GetTransform().Position();
  // The burst keeps its own depth and takes only x and y from the enemy.
  at.z = particles->Position().z;
  SpawnEffect(particles->Owner(), at, Quaternion{}, nullptr, 1.0f);
  if (IsDestroyOnClick) {
    scene->Destroy(&self);
  } else {
    self.SetActive(false);
  }
}

}  // namespace farm
