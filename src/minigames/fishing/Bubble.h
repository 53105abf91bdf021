#pragma once
#include <vector>

#include "platform/render/SpriteRef.h"
#include "shell/PooledObject.h"
#include "shell/Reset.h"

namespace platform {
class Collider2D;
class SpriteRenderer;
}  // namespace platform

namespace farm {

// A bubble rising through the pond; it goes back to its pool at a "Destroy" collider.
class Bubble : public PooledObject {
 public:
  std::vector<SpriteRef> Sprites;
  Handle<platform::SpriteRenderer> SpriteRenderer;
  float MaxSpeed = 0.5f;
  float MinSpeed = 0.1f;

  float RiseSpeed() const { return _speed; }

  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;

  static void Describe(Schema<Bubble>& s);

 private:
  Routine Rise();

  float _speed = 0;
};

// Releases bubbles from the pool of its template while it is active, at random places along the
// pond's floor; when it goes it takes its bubbles along.
class BubbleSpawner : public Reset {
 public:
  static constexpr float StartY = -1;
  static constexpr float StartZ = -3;

  Handle<Bubble> BubbleTemplate;
  float MinSpawnTime = 0.5f;
  float MaxSpawnTime = 1.0f;
  float MinX = -1;
  float MaxX = 1;

  void OnEnable() override;
  void OnDisable() override;
  // Destroys every bubble and puts the spawner back in place.
  void ResetToDefault() override;

  static void Describe(Schema<BubbleSpawner>& s);

 private:
  Routine Spawn();
};

}  // namespace farm
