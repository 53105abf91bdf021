/*
 * Copies an effect template into the template's own scene, switches the copy on and times its
 * removal.
 */
#include "shell/Effects.h"

namespace farm {

GameObject* SpawnEffect(const GameObject& effectTemplate, const Vector3& position,
                        const Quaternion& rotation, GameObject* parent, float lifetime) {
  Scene* scene = effectTemplate.GetScene();
  if (!scene) return nullptr;
  GameObject* copy = scene->Instantiate(effectTemplate, position, rotation, parent);
  if (!copy) return nullptr;
  copy->SetActive(true);
  // With no timer set, removal is left to the caller.
  if (lifetime > 0) scene->Destroy(copy, lifetime);
  return copy;
}

}  // namespace farm
