#pragma once
#include "platform/core/Component.h"

namespace platform {

class Scene;

// A component the animation phase steps each frame (animators, clip players).
class AnimatedComponent : public Component {
 public:
  AnimatedComponent();
  ~AnimatedComponent() override;
  // One step of `deltaTime` scaled seconds; called only while active and enabled.
  virtual void AnimationStep(float deltaTime) = 0;

 private:
  size_t slot_ = 0;
  friend class AnimationSystem;
};

// Steps every animated component of a scene in its Animation phase, after the routines, so the
// triggers of a frame are consumed in that frame.
class AnimationSystem {
 public:
  // Hooks the step into the scene's Animation phase (the app's module does this for its scene).
  static void Install(Scene& scene);
  // One step of every active and enabled animated component in `scene`, in creation order.
  static void Step(Scene& scene, float deltaTime);
};

}  // namespace platform
