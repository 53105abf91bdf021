#pragma once
#include <string>

#include "shell/Reset.h"

namespace platform {
class Animator;
class ParticleBurst;
}  // namespace platform

namespace farm {

class Move;

// The hub character of one mini-game: walks in, waits under its cloud to be tapped, walks off.
// MoveScript's OnMoveDone list is wired to OnMoveDone in the scene.
class Character : public Reset {
 public:
  Handle<platform::Animator> CharacterAnimator;
  Handle<farm::Move> MoveScript;
  Handle<GameObject> Cloud;
  Vector3 StartPosition{};
  Vector3 NextLevelPosition{};
  Vector3 StartLevelPosition{};
  Vector3 EndPosition{};
  Handle<platform::Transform> BasketPosition;
  Handle<platform::ParticleBurst> CoinParticles;
  std::string StartMoveSound;
  std::string EndMoveSound;
  CharacterMove MoveType = CharacterMove::Start;

  // Start places it at StartPosition without a walk or a sound; the others walk after `delay`.
  void Move(CharacterMove moveType, float delay);
  // Arrival: waits under the cloud, or after End goes back to its remembered state.
  void OnMoveDone();
  void ShowCloud();
  void HideCloud();
  // A burst of `count` coins; the particle object is hidden again 2 s later.
  void DropCoins(int count);

  static void Describe(Schema<Character>& s);

 private:
  Routine HideCoins();
  void PlayMoveSound(const std::string& sound);
  void SetWalk(bool walking);
  void WalkTo(const Vector3& position);
};

}  // namespace farm
