#pragma once
#include "minigames/fishing/FishType.h"
#include "shell/Reset.h"

namespace platform {
class BoxCollider2D;
class Collider2D;
class SpriteRenderer;
}  // namespace platform

namespace farm {

class Boat;

// A fish of the pond: released by the boat, it swims straight ahead until it reaches a
// "Respawn" collider (back to the boat's pool) or touches the hook ("FishRod": the boat decides
// whether it is caught). A mirrored fish (negative x scale) swims the way it faces.
class Fish : public Reset {
 public:
  static constexpr float MinSpeed = 0.5f;
  static constexpr float MaxSpeed = 0.8f;

  // Swimming direction in the fish's own axes.
  Vector3 MoveDirection{-1, 0, 0};
  // Units per second, chosen again on every activation.
  float Speed = 0.1f;
  // Set by the boat when it wakes.
  Handle<farm::Boat> Boat;
  Handle<platform::BoxCollider2D> BoxCollider2D;
  FishType Type = FishType::Red;
  bool IsFlip = false;
  // Optional: the fish's picture, drawn at CaughtSortingOrder (when not 0) from the catch until
  // its reset, so it shows over the catch list it flies to.
  Handle<platform::SpriteRenderer> SpriteRenderer;
  int CaughtSortingOrder = 0;

  // The world direction one step of swimming takes: own axes, the mirror included.
  Vector3 SwimDirection() const;

  void OnLoaded() override;
  void OnEnable() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;

  // Starts swimming if the fish is active.
  void StartMove();
  void Stop();
  // On the hook: stops swimming and is drawn over the list.
  void OnCaught();
  // Back under the pond in its design pose, hidden, its collider on again.
  void ResetToDefault() override;

  static void Describe(Schema<Fish>& s);

 private:
  Routine Swim();

  int _sortingOrder = 0;
};

}  // namespace farm
