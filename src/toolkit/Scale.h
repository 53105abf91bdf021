#pragma once
#include "shell/SharedTypes.h"

namespace farm {

// Grows its object's local scale up to MaxSize or shrinks it down to MinSize (tested on x) at
// GrowFactor a second on all three axes, or pulses between the two while IsLoop is set.
class Scale : public Component {
 public:
  float MaxSize = 0;
  float MinSize = 0;
  float GrowFactor = 0;
  bool IsLoop = false;
  bool StartAutomatic = false;

  void OnEnable() override;

  // Each stops the running growth first and starts only while the object's own flag is set.
  void ScaleUp();
  void ScaleDown();
  void StartScale();
  // The scale stays where it is.
  void Stop();
  void SetScale(Vector3 scale);
  // Starts the pulse without stopping what runs; the argument is not used.
  void SetScaleByTime(Vector3 scale);

  static void Describe(Schema<Scale>& s);

 private:
  Routine Grow();
  Routine Shrink();
  Routine Pulse();
  platform::Transform& Scaled();

  Handle<platform::Transform> _transform;
};

}  // namespace farm
