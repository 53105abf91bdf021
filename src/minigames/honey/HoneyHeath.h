#pragma once
#include <optional>

#include "platform/anim/AnimationCurve.h"
#include "platform/core/PointerEventData.h"
#include "shell/Reset.h"

namespace platform {
class Camera;
}

namespace farm {

class BaseSceneManager;
class Dropzone;

// The honey extractor. A comb dropped on its zone goes inside; a finger moving across the
// extractor (on both axes) turns the handle, each movement buying MaxRotateTime seconds of
// turning; after SpinTime seconds of turning in all the comb is spun out and counts once.
class HoneyHeath : public Reset, public IBeginDragHandler, public IDragHandler {
 public:
  static constexpr float SpinTime = 2;
  static constexpr float ParticlesLifetime = 1;

  Handle<BaseSceneManager> SceneManager;
  // The handle that turns; hidden until a comb is inside.
  Handle<platform::Transform> Circle;
  // The comb shown inside while it spins.
  Handle<farm::Reset> HoneyComb;
  Vector3 CombMovePosition{};
  Handle<farm::Dropzone> Dropzone;
  Handle<GameObject> Particles;
  float Speed = 1;
  float MaxRotateTime = 1;

  void Start() override;
  // Bound to the zone's drop list: a comb is inside.
  void OnDrop();
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void ResetToDefault() override;

  bool IsPositionChanged() const;
  bool IsRotate() const { return _isRotate; }
  // Seconds turned for the comb inside.
  float Step() const { return _step; }

  static void Describe(Schema<HoneyHeath>& s);

 private:
  Routine Spin(float duration, Vector3 start);
  void SetRepeatSound(bool on);

  Handle<platform::Camera> _camera;
  Vector3 _lastDragPosition{};
  Vector3 _currentDragPosition{};
  bool _isRotate = false;
  float _rotationTime = 0;
  std::optional<platform::AnimationCurve> _moveCurve;
  float _step = 0;
  Vector3 _honeyCombStartPosition{};
};

}  // namespace farm
