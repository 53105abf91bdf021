#pragma once
#include "platform/core/PointerEventData.h"
#include "shell/Reset.h"

namespace platform {
class Camera;
}

namespace farm {

class Boat;

// The hook on its line: a tap on the water swings it towards the tapped point (0.3 s), casts it
// out (1 s), brings it back (1 s) and swings it upright again (0.3 s), holding the input block
// through each leg. A caught fish hangs at FishPoint.
class FishRodBehaviour : public Reset {
 public:
  static constexpr float SwingTime = 0.3f;
  static constexpr float CastTime = 1.0f;
  static constexpr float CastLength = 0.75f;

  bool IsMove = false;
  bool IsReturn = false;
  Handle<farm::Boat> Boat;
  Handle<platform::Transform> FishPoint;
  // Unit direction of the cast in the screen plane.
  Vector3 MoveDirection{};
  Vector3 CurrentMoveVector{};
  // Swing angle of the cast, degrees.
  float Angle = 0;

  // The cast towards world point `point` from a rod at `rod` whose up direction is `up`: its unit
  // direction (zero when the point is on the rod) and its swing angle.
  static Vector3 CastDirection(Vector3 rod, Vector3 point);
  static float CastAngle(Vector3 rod, Vector3 up, Vector3 point);

  void OnEnable() override;

  void OnClick(PointerEventData data);
  // Starts the way back to the rest position from where the hook is.
  void StopFishRod();
  void OnRodMoveDone();
  void ResetToDefault() override;

  static void Describe(Schema<FishRodBehaviour>& s);

 private:
  Routine AnimateRotation(Vector3 origin, Vector3 target, float duration);
  Routine AnimateMove(Vector3 origin, Vector3 target, float duration, bool isReturn);

  Handle<platform::Camera> _mainCamera;
};

}  // namespace farm
