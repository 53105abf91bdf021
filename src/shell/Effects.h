#pragma once
#include "shell/Common.h"

namespace farm {

// Effects (particle bursts, sparkles, puffs) are templates: ordinary objects kept out of sight,
// inactive themselves or under an inactive holder. Showing one makes a copy with SpawnEffect,
// which is always active, whatever the template's own flag, and goes by itself after its
// lifetime. Every spawner of effects (the item spawner, pests, progress-destroy, a hole's
// sparkles, the farm's sparkles) shows them this way.

// An active copy of `effectTemplate` at the world `position` and `rotation`, under `parent` (a
// root of the scene when null), destroyed `lifetime` scaled seconds later (kept when 0 or less).
// Null when the template is in no scene.
GameObject* SpawnEffect(const GameObject& effectTemplate, const Vector3& position,
                        const Quaternion& rotation, GameObject* parent, float lifetime);

}  // namespace farm
