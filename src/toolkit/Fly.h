#pragma once
#include "toolkit/MoveUtils.h"

namespace farm {

// Hovers about the spot where StartFly found it: travels to a random point within Radius on x
// and y, rests Delay seconds, and goes on until stopped.
class Fly : public Component {
 public:
  float Radius = 1;
  float Speed = 1;
  float Delay = 0.5f;
  farm::MoveUtils MoveUtils;

  void StartFly();
  // Stays where it is.
  void Stop();

  Vector3 CenterPosition() const { return _centerPosition; }

  static void Describe(Schema<Fly>& s);

 private:
  Routine Hover();

  Handle<platform::Transform> _transform;
  Vector3 _centerPosition{};
};

}  // namespace farm
