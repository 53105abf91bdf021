#pragma once
#include "shell/SharedTypes.h"

namespace farm {

// A tappable pest: a tap leaves a particle burst where it was, then destroys or hides it.
class Enemy : public Component {
 public:
  // Optional: the burst copied where the enemy was tapped; without it a tap does nothing.
  Handle<platform::Transform> DeathParticles;
  bool IsDestroyOnClick = false;

  // Without DeathParticles a tap does nothing at all.
  void OnClick();

  static void Describe(Schema<Enemy>& s);
};

}  // namespace farm
