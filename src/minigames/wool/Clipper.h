#pragma once
#include "shell/Reset.h"

namespace platform {
class Animator;
class Collider2D;
}  // namespace platform

namespace farm {

class DragBehaviour;
class Move;

// The sheep clipper the child drags over the wool. It cuts (buzzing, IsCutting on) while it is
// dragged and touches a patch tagged "Wool"; it is tagged "Clipper" only while dragged. After
// each sheep it leaves off screen, holding the input block, and comes back draggable 6 s later.
class Clipper : public Reset {
 public:
  static constexpr float ReturnDelay = 6;
  static Vector3 HidePosition() { return {3, 0, -3}; }

  Handle<platform::Animator> Animator;
  Handle<platform::Collider2D> Collider2D;
  Handle<DragBehaviour> Drag;
  Handle<farm::Move> MoveScript;
  // While set the clipper neither starts nor stops cutting on contact and patches ignore it.
  bool IsDisabled = false;

  bool IsDrag() const { return _isDrag; }
  bool IsCutting() const { return _isCutting; }

  void Awake() override;
  void OnEnable() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;
  void OnTriggerStay2D(platform::Collider2D& other) override;
  void OnTriggerExit2D(platform::Collider2D& other) override;

  // Bound to the drag's begin (true) and end (false).
  void OnDrag(bool isDrag);
  void ResetCutting();
  // After a sheep: blocks input, leaves, and is back in place ReturnDelay seconds later.
  void Hide();
  void ResetToDefault() override;

  static void Describe(Schema<Clipper>& s);

 private:
  void ChangeCutting(bool cutting);
  static bool IsWool(platform::Collider2D& other);
  Routine Return();

  bool _isDrag = false;
  bool _isCutting = false;
};

}  // namespace farm
