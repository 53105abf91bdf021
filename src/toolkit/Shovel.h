#pragma once
#include <vector>

#include "platform/anim/AnimationCurve.h"
#include "toolkit/ShovelDropzone.h"

namespace platform {
class Animator;
class Collider2D;
}  // namespace platform

namespace farm {

class DragBehaviour;
class Move;

// The digging shovel: dragged onto a hole it stops, digs and comes up loaded; dragged loaded onto
// an earth zone it glides and shrinks onto that zone's throwing place, hands the zone its earth
// and hides until the mini-game brings it back; End() sends it away for good.
class Shovel : public Component {
 public:
  static constexpr float DigDelay = 0.05f;
  static constexpr float DirtPollSeconds = 0.2f;
  static constexpr float ThrowSeconds = 0.5f;
  static constexpr float PourGroundDelay = 1.0f;
  static constexpr Vector3 ThrowScale{0.714865f, 0.660265f, 1};

  std::vector<ShovelDropzone> Dropzones;
  std::vector<Handle<GameObject>> EarthHint;
  Handle<farm::Move> MoveScript;
  Handle<platform::Animator> Animator;
  Handle<platform::Collider2D> Collider2D;
  Handle<farm::DragBehaviour> DragBehaviour;
  Handle<farm::Move> EndMoveScript;
  Event<> OnDigDone;
  SceneObjectEvent OnDigDoneWithObject;

  void Awake() override;
  void OnEnable() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;
  void OnTriggerExit2D(platform::Collider2D& other) override;

  // Bound to the drag's begin (true) and end (false) lists.
  void Drag(bool isDrag);
  void End();

  bool IsDirt() const { return _isDirt; }
  bool IsDig() const { return _isDig; }
  bool IsThrowStarted() const { return _isTrowStarted; }
  bool IsEnd() const { return _isEnd; }

  static void Describe(Schema<Shovel>& s);

 private:
  Routine Dig(Handle<GameObject> hole);
  Routine WaitForDirt(Handle<GameObject> hole);
  Routine Throw(Handle<GameObject> earth);
  Routine MoveAndShrink(Vector3 target);

  platform::Animator& Anim();
  platform::Collider2D& Collider();
  farm::DragBehaviour& DragItem();

  Handle<platform::Transform> _transform;
  AnimationCurve _curve;
  bool _isDrag = false;
  bool _isDirt = false;
  bool _isEnd = false;
  bool _isCheckAnimation = false;
  bool _isTrowStarted = false;
  bool _isDig = false;
};

}  // namespace farm
