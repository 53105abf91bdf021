/*
 * Turns contacts between the smoker and its bees into progress. Awake copies Bees into a working
 * list, and OnTriggerEnter2D takes each chased bee out of that copy, so a second touch finds no
 * entry and counts nothing. Contacts matter only while the smoker is active.
 */
#include "minigames/honey/HandSmoker.h"

#include <algorithm>

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "toolkit/Disolve.h"
#include "toolkit/Fly.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(HandSmoker);

void HandSmoker::Describe(Schema<HandSmoker>& s) {
  s.Field("SceneManager", &HandSmoker::SceneManager).Required();
  s.Field("Bees", &HandSmoker::Bees).Required().MinLength(1);
  s.Field("Smoke", &HandSmoker::Smoke).Required();
  s.Method("Activate", &HandSmoker::Activate);
  s.Method("Deactivate", &HandSmoker::Deactivate);
}

void HandSmoker::Awake() { _bees = Bees; }

void HandSmoker::OnTriggerEnter2D(platform::Collider2D& other) {
  if (!_isActive) return;
  GameObject* bee = other.GetGameObject();
  if (!bee || !bee->CompareTag("Bee")) return;
  // The collider gives a game object but the list holds Reset components, so they are matched
  // through their owner; empty handles are passed over.
  auto it = std::find_if(_bees.begin(), _bees.end(), [bee](const Handle<farm::Reset>& entry) {
    const farm::Reset* r = entry.Get();
    return r && r->GetGameObject() == bee;
  });
  if (it == _bees.end()) return;
  farm::Reset& chased = **it;
  Smoke->ResetToDefault();
  GameManager::Instance().PlayFarmSound("ActiveSmoke");
  Transform& t = bee->GetTransform();
  Vector3 scale = t.LocalScale();
  // Changing the sign of x mirrors the bee without resizing it: 0.5 becomes -0.5.
  scale.x = -scale.x;
  t.SetLocalScale(scale);
  if (Fly* fly = bee->GetComponent<Fly>()) fly->Stop();
  if (Move* move = bee->GetComponent<Move>()) move->StartMove(chased.Position);
  // The bee leaves the list before progress is reported, so BeesLeft is already right for code run
  // by UpdateProgress.
  _bees.erase(it);
  SceneManager->UpdateProgress();
  Smoke->Owner().SetActive(true);
  Smoke->StartDisolve();
}

}  // namespace farm
