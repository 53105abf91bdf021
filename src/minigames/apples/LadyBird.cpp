/*
 * Turns a tap on a ladybird into one step of progress and sends the bird back to its reset
 * position. Return sets _isClick, so further taps do nothing until the Reset component's event
 * clears it, and Vanish later hides the object.
 */
#include "minigames/apples/LadyBird.h"

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "shell/Reset.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(LadyBird);

void LadyBird::Describe(Schema<LadyBird>& s) {
  s.Field("SceneManager", &LadyBird::SceneManager).Required();
  s.Field("Reset", &LadyBird::Reset).Required();
  s.Field("MoveScript", &LadyBird::MoveScript).Required();
  s.Method("Return", &LadyBird::Return);
}

void LadyBird::Awake() {
  _transform = &GetTransform();
  MoveScript->IsBlockInput = false;
  Handle<LadyBird> self(this);
  Reset->OnReset.AddListener([self] {
    if (LadyBird* bird = self.Get()) bird->_isClick = false;
  });
}

void LadyBird::Return() {
  if (_isClick) return;
  SceneManager->UpdateProgress();
  _isClick = true;
  platform::Transform& t = _transform ? *_transform.Get() : GetTransform();
  Vector3 scale = t.LocalScale();
  scale.x = -scale.x;
  t.SetLocalScale(scale);
  // The flight in may still be running, so it is stopped before the flight back begins.
  MoveScript->StopMove();
  MoveScript->StartMove(Reset->Position);
  StartRoutine(Vanish());
}

Routine LadyBird::Vanish() {
  co_await Seconds(VanishTime);
  Owner().SetActive(false);
}

}  // namespace farm
