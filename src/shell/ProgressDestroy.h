#pragma once
#include "shell/SharedTypes.h"

namespace farm {

// Removes its object (or deactivates it) after DestroyOnProgress progress steps, leaving a copy
// of DestroyParticles behind for a second. Scene files name it "Destroy".
class ProgressDestroy : public Component {
 public:
  // Optional: the particle template left behind; empty means none.
  Handle<platform::Transform> DestroyParticles;
  float OffsetZ = 0;
  bool IsDisable = false;
  int DestroyOnProgress = 0;

  // One step; 0 or 1 steps needed means the first step destroys.
  void UpdateProgress();
  void DestroyObject();
  int Progress() const { return _progress; }

  static void Describe(Schema<ProgressDestroy>& s);

 private:
  int _progress = 0;
};

}  // namespace farm
