#pragma once
#include <vector>

#include "shell/SharedTypes.h"

namespace platform {
class SpriteRenderer;
}

namespace farm {

// Fades the alpha of its sprites out (1 to 0) or, with Invert, in (0 to 1) at Speed a second.
// The last step may pass the end by up to one step; it is not clamped.
class Disolve : public Component {
 public:
  static constexpr float MaxValue = 1.0f;
  static constexpr float MinValue = 0.0f;

  std::vector<Handle<platform::SpriteRenderer>> Sprites;
  float Speed = 10;
  bool Invert = false;
  bool IsInvertReset = true;

  // A fade already running goes on beside the new one.
  void StartDisolve();
  // Opaque when IsInvertReset, transparent otherwise, at once.
  void ResetToDefault();

  float CurrentValue() const { return _currentValue; }

  static void Describe(Schema<Disolve>& s);

 private:
  Routine Fade();
  void Write(float alpha);

  float _currentValue = MaxValue;
};

}  // namespace farm
