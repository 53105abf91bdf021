/*
 * Counts the first tap on a raven as one step of progress, mirrors the raven and starts its
 * flight, then hides it once LeaveTime has run out.
 */
#include "minigames/sunflower/Raven.h"

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(Raven);

void Raven::Describe(Schema<Raven>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Raven::SceneManager).Required();
  s.Field("MoveScript", &Raven::MoveScript).Required();
  s.Method("OnClick", &Raven::OnClick);
  s.Method("ResetToDefault", &Raven::ResetToDefault);
}

void Raven::OnClick() {
  if (_isClick) return;
  _isClick = true;
  SceneManager->UpdateProgress();
  Vector3 scale = GetTransform().LocalScale();
  scale.x = -scale.x;
  GetTransform().SetLocalScale(scale);
  // StartMove(position) ends the flight in; StopMove would also free everyone's input block.
  MoveScript->StartMove(Position);
  StartRoutine(Leave());
}

Routine Raven::Leave() {
  co_await Seconds(LeaveTime);
  Owner().SetActive(false);
}

void Raven::ResetToDefault() {
  // Leave must be stopped, or a wait begun before the reset would hide the raven afterwards. The
  // Move is another component, so its routines need a stop of their own.
  StopAllRoutines();
  if (Move* move = MoveScript.Get()) move->StopAllRoutines();
  _isClick = false;
  Reset::ResetToDefault();
}

}  // namespace farm
