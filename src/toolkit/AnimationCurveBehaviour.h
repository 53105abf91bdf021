#pragma once
#include "platform/anim/AnimationCurve.h"
#include "shell/SharedTypes.h"

namespace farm {

// Eases its own transform between Origin and Target along animationCurve over Duration: the
// world (or local) position, the world rotation from Euler degrees, or the local scale.
// RectPosition runs the timing, block and end but changes nothing. Move() toggles the direction;
// the first call plays forwards.
class AnimationCurveBehaviour : public Component {
 public:
  AnimationCurveType Type = AnimationCurveType::Position;
  AnimationCurve animationCurve;
  Vector3 Origin{};
  Vector3 Target{};
  bool IsUseLocalSpace = false;
  float Duration = 1;
  bool IsBlockInput = true;

  void Awake() override;

  // Only while the object's own active flag is set; each cancels the run in progress.
  void StartAnimate();
  void Revert();
  void Move();

  // True when the last run went back towards Origin (and before any run).
  bool IsRevert() const { return _isRevert; }

  static void Describe(Schema<AnimationCurveBehaviour>& s);

 private:
  Routine Run(Vector3 from, Vector3 to, float duration);
  void Apply(const Vector3& from, const Vector3& to, float percent);
  platform::Transform& Animated();

  bool _isRevert = true;
  Handle<platform::Transform> _transform;
};

}  // namespace farm
