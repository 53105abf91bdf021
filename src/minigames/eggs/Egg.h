#pragma once
#include "platform/render/SpriteRef.h"
#include "shell/Common.h"

namespace platform {
class Collider2D;
class SpriteRenderer;
}  // namespace platform

namespace farm {

class EggsSceneManager;

// A laid egg: it falls until it first touches something (only the basket and the ground, by its
// collision layer). In the basket it counts one and goes at once; on the ground it breaks, lies
// behind for a moment and goes.
class Egg : public Component {
 public:
  static constexpr float BrokenLifetime = 2;

  SpriteRef BreakSprite;
  // World units a second, set by the hen that lays it.
  float Speed = 1;
  Handle<EggsSceneManager> SceneManager;

  void Awake() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;

  bool IsTriggered() const { return _isTriggered; }

  static void Describe(Schema<Egg>& s);

 private:
  Routine Fall();

  bool _isTriggered = false;
  Handle<platform::SpriteRenderer> _spriteRenderer;
  Handle<platform::Transform> _transform;
};

}  // namespace farm
