#pragma once
#include <vector>

#include "platform/anim/AnimationCurve.h"
#include "shell/SharedTypes.h"

namespace farm {

class BaseSceneManager;
class Dropzone;
class Reset;

// The harvest basket: every item dropped on it swings through a point above it into the next
// free place, one progress step each. The last place takes every item after it.
class Basket : public Component {
 public:
  Handle<GameObject> Arrow;
  std::vector<Handle<farm::Reset>> Items;
  Handle<farm::Dropzone> Dropzone;
  Handle<farm::Reset> Reset;
  Handle<BaseSceneManager> SceneManager;
  Handle<platform::Transform> MovePosition;

  static constexpr float LegDuration = 0.3f;

  void Start() override;

  void ActivateArrow();
  void DeactivateArrow();
  void ResetToDefault();
  // The basket's reaction to an accepted drop on its zone.
  void OnDrop();

  bool IsMoving() const { return _isMove; }
  size_t PlacesLeft() const { return _items.size(); }

  static void Describe(Schema<Basket>& s);

 private:
  Routine Arrival(Handle<platform::Transform> item, Handle<platform::Transform> place);
  // Eases `item` from where it is to `end` (and, if `turn`, to `endRotation`) over `duration`.
  Routine CurveMove(Handle<platform::Transform> item, Vector3 end, bool turn,
                    Quaternion endRotation, const AnimationCurve& curve);

  std::vector<Handle<platform::Transform>> _items;
  AnimationCurve _moveCurve;
  AnimationCurve _rotationCurve;
  bool _isMove = false;
};

}  // namespace farm
