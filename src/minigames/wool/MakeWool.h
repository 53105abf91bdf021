#pragma once
#include <vector>

#include "platform/core/PointerEventData.h"
#include "shell/Reset.h"

namespace platform {
class Camera;
}

namespace farm {

class Disolve;
class Sheep;

// The spinning wheel: a finger moving across it (on both axes, FingerMoved) starts a turning
// burst of MaxRotateTime seconds; every RotateCountToCreateWool bursts a wool ball springs out
// and rolls to the next free rest place, one unit of progress each.
class MakeWool : public Reset, public IDragHandler {
 public:
  static constexpr float BallDrop = 0.15F;
  static constexpr float ParticlesLifetime = 1;
  static constexpr float BallBlockTime = 1;

  // Degrees a second.
  float Speed = 1;
  // Seconds of turning bought by one detected finger movement.
  float MaxRotateTime = 1;
  int RotateCountToCreateWool = 5;
  // Any sheep: its SceneManager is told of each ball.
  Handle<farm::Sheep> Sheep;
  std::vector<Handle<platform::Transform>> WoolPoints;
  Handle<platform::Transform> TrashHolder;
  Handle<GameObject> WoolTemplate;
  Handle<GameObject> Particles;
  // Ground piles used up while spinning.
  std::vector<Handle<Disolve>> GroundWools;

  void Start() override;
  void OnDrag(PointerEventData& eventData) override;

  // Unblocks input and hides the wheel.
  void Hide();
  void ResetToDefault() override;

  bool IsRotate() const { return _isRotate; }
  int CurrentRotateCount() const { return _currentRotateCount; }
  size_t FreeWoolPoints() const { return _currentWoolPoints.size(); }
  size_t GroundWoolsLeft() const { return _currentGroundWools.size(); }
  const std::vector<Handle<GameObject>>& Balls() const { return _destroyObjects; }
  bool IsPositionChanged() const;

  static void Describe(Schema<MakeWool>& s);

 private:
  Routine Rotate();
  Routine CreateWool();

  std::vector<Handle<Disolve>> _currentGroundWools;
  Vector3 _lastDragPosition{};
  Vector3 _currentDragPosition{};
  bool _isRotate = false;
  float _rotationTime = 0;
  int _currentRotateCount = 0;
  Handle<platform::Camera> _camera;
  std::vector<Handle<platform::Transform>> _currentWoolPoints;
  std::vector<Handle<GameObject>> _destroyObjects;
};

}  // namespace farm
