#pragma once
#include "shell/Reset.h"

namespace platform {
class Collider2D;
}

namespace farm {

class Disolve;
class Scale;

// A fruit on its plant (the apple tree's apples, the tomato bushes' tomatoes). It grows in three
// steps: it fades in, swells, and then its collider comes on so it can be dragged to the basket.
// Its reset puts it back unripe: faded, at its design-time size, its collider off and any growth
// under way stopped.
class Apple : public Reset {
 public:
  // From the start of the fade to the swell, and from the swell to the picking.
  static constexpr float FadeWait = 2;
  static constexpr float SwellWait = 1;

  Handle<farm::Disolve> Disolve;
  Handle<platform::Collider2D> Collider2D;
  Handle<farm::Scale> ScaleScript;

  // The growth routine; start it on the apple (Grow does).
  Routine StartGrow();
  // Starts the growth on the apple.
  void Grow();
  void ResetToDefault() override;

  // True while the growth routine runs.
  bool IsGrowing() const { return _isGrowing; }
  // True once the growth has ended with the collider on.
  bool IsPickable() const;

  static void Describe(Schema<Apple>& s);

 private:
  bool _isGrowing = false;
};

}  // namespace farm
