#include "minigames/wool/Clipper.h"

#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "shell/GameManager.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(Clipper);

void Clipper::Describe(Schema<Clipper>& s) {
  s.Base<Reset>("Reset");
  s.Field("Animator", &Clipper::Animator).Required();
  s.Field("Collider2D", &Clipper::Collider2D).Required();
  s.Field("Drag", &Clipper::Drag).Required();
  s.Field("MoveScript", &Clipper::MoveScript).Required();
  s.Field("IsDisabled", &Clipper::IsDisabled);
  s.Method("OnDrag", &Clipper::OnDrag);
  s.Method("ResetCutting", &Clipper::ResetCutting);
  s.Method("Hide", &Clipper::Hide);
  s.Method("ResetToDefault", &Clipper::ResetToDefault);
}

void Clipper::Awake() {
  Reset::Awake();
  // Hide owns the input block until the return; the way out must not release it on arrival.
  MoveScript->IsBlockInput = false;
}

void Clipper::OnEnable() {
  GameManager& game = GameManager::Instance();
  game.StopRepeatSound();
  game.PlayFarmSound("ClipperJoin", 3);
}

void Clipper::ChangeCutting(bool cutting) {
  Animator->SetBool("IsCutting", cutting);
  Animator->SetBool("IsIdle", !cutting);
  GameManager& game = GameManager::Instance();
  if (cutting) {
    game.PlayFarmSound("ClipperWorkSound", 0);
  } else {
    game.StopSound(SoundType::Farm, 0);
  }
}

bool Clipper::IsWool(platform::Collider2D& other) {
  GameObject* g = other.GetGameObject();
  return g && g->CompareTag("Wool");
}

void Clipper::OnDrag(bool isDrag) {
  _isDrag = isDrag;
  Owner().Tag = isDrag ? "Clipper" : "Ignore";
  if (!isDrag) {
    ChangeCutting(false);
    _isCutting = false;
  }
}

void Clipper::OnTriggerEnter2D(platform::Collider2D& other) {
  if (!IsWool(other) || IsDisabled || !_isDrag || _isCutting) return;
  _isCutting = true;
  ChangeCutting(true);
}

// A patch already under the clipper when the drag begins is cut from the next physics step.
void Clipper::OnTriggerStay2D(platform::Collider2D& other) {
  if (!IsWool(other) || IsDisabled || !_isDrag || _isCutting) return;
  _isCutting = true;
  ChangeCutting(true);
}

void Clipper::OnTriggerExit2D(platform::Collider2D& other) {
  if (!IsWool(other) || IsDisabled || !_isCutting) return;
  _isCutting = false;
  ChangeCutting(false);
}

void Clipper::ResetCutting() {
  ChangeCutting(false);
  _isCutting = false;
}

void Clipper::Hide() {
  GameManager::BlockInput();
  StopAllRoutines();
  MoveScript->StartMove(HidePosition());
  // Disabling the drag ends a drag in progress (its end list lets go of the clipper).
  Drag->SetEnabled(false);
  StartRoutine(Return());
}

Routine Clipper::Return() {
  co_await Seconds(ReturnDelay);
  ResetToDefault();
  // The block Hide set is this sequence's to release.
  GameManager::UnblockInput();
}

void Clipper::ResetToDefault() {
  // Ends a pending return (when called from it, its current step still completes).
  StopAllRoutines();
  MoveScript->StopAllRoutines();
  _isDrag = false;
  ChangeCutting(false);
  _isCutting = false;
  Owner().Tag = "Ignore";
  OnDrag(false);
  Reset::ResetToDefault();
  // Hide switched the drag off; back in place the clipper can be picked up again.
  Drag->SetEnabled(true);
}

}  // namespace farm
