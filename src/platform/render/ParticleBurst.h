#pragma once
#include <vector>

#include "platform/render/Renderable.h"
#include "platform/render/SpriteRef.h"

namespace platform {

// A simple particle emitter: each particle is the sprite, starting at the object's world position
// with a random direction in [AngleMin, AngleMax] degrees (0 is +x, counter-clockwise) and a random
// speed in [SpeedMin, SpeedMax] world units per second, falling with Gravity, its size and alpha
// going from the start to the end value over Lifetime seconds. Particles move in the world, not
// with the object; random choices come from platform::Random. Deactivation clears them.
class ParticleBurst : public Renderable {
 public:
  SpriteRef Sprite;
  platform::Color Color{1, 1, 1, 1};
  int Count = 10;      // particles of Play()
  float Lifetime = 1;  // seconds
  float SpeedMin = 1;
  float SpeedMax = 2;
  float AngleMin = 0;
  float AngleMax = 360;
  float Gravity = 0;    // world units per second squared, downwards
  float StartSize = 1;  // times the sprite's size and the object's scale
  float EndSize = 1;
  float StartAlpha = 1;
  float EndAlpha = 0;
  bool PlayOnEnable = true;
  int MaxParticles = 1000;  // alive at once

  // Emits `count` particles now, also while the object is inactive (they show once it is active).
  void Emit(int count);
  void Play() { Emit(Count); }
  void Clear() { particles_.clear(); }
  size_t ParticleCount() const { return particles_.size(); }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Draw(RenderContext& ctx) override;
  bool UsesBatch() const override { return true; }

  static void Describe(Schema<ParticleBurst>& s);

 private:
  struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age;
  };
  std::vector<Particle> particles_;
};

}  // namespace platform
