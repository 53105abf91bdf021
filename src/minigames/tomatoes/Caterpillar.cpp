/*
 * Counts a tapped caterpillar once, shrinks it over CatchTime and destroys it.
 */
#include "minigames/tomatoes/Caterpillar.h"

#include <algorithm>

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"

namespace farm {

FARM_REGISTER_COMPONENT(Caterpillar);

void Caterpillar::Describe(Schema<Caterpillar>& s) {
  s.Field("SceneManager", &Caterpillar::SceneManager).Required();
  s.Method("Catch", &Caterpillar::Catch);
}

void Caterpillar::Catch() {
  if (_isCaught) return;
  _isCaught = true;
  // The collider goes off at once, so the caterpillar takes no more touches while it shrinks.
  if (auto* collider = Owner().GetComponent<platform::Collider2D>()) collider->SetEnabled(false);
  SceneManager->UpdateProgress();
  StartRoutine(Vanish());
}

Routine Caterpillar::Vanish() {
  platform::Transform& t = GetTransform();
  const Vector3 start = t.LocalScale();
  float elapsed = 0;
  while (elapsed < CatchTime) {
    co_await NextFrame;
    elapsed += Time::DeltaTime();
    // Halfway, at 0.15 of 0.3 seconds, k is 0.5 and the caterpillar has half its width and height.
    // The clamp keeps a long last frame from making the scale negative.
    const float k = 1 - std::clamp(elapsed / CatchTime, 0.0f, 1.0f);
    t.SetLocalScale({start.x * k, start.y * k, start.z});
  }
  platform::Destroy(&Owner());
}

}  // namespace farm
