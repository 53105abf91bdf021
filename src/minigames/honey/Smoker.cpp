/*
 * Lets a placed smoker chase bees one puff at a time. OnDrop arms it, OnClick starts the Puff
 * routine, and Puff takes a bee off the working list, plays the smoke, sends the bee home and
 * reports progress. ResetToDefault has to run before the first tap, because it is what fills the
 * working list from BeeList.
 */
#include "minigames/honey/Smoker.h"

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/Disolve.h"
#include "toolkit/Fly.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(Smoker);

void Smoker::Describe(Schema<Smoker>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Smoker::SceneManager).Required();
  s.Field("BeeList", &Smoker::BeeList).Required();
  s.Field("Smoke", &Smoker::Smoke).Required();
  s.Field("MoveScript", &Smoker::MoveScript).Required();
  s.Field("SmokerSpriteRenderer", &Smoker::SmokerSpriteRenderer).Required();
  s.Field("SmokerSprite", &Smoker::SmokerSprite);
  s.Field("SmokerActiveSprite", &Smoker::SmokerActiveSprite);
  s.Method("OnDrop", &Smoker::OnDrop);
  s.Method("OnClick", &Smoker::OnClick);
  s.Method("ResetToDefault", &Smoker::ResetToDefault);
}

void Smoker::OnDrop() {
  _isDrop = true;
  SmokerSpriteRenderer->SetEnabled(true);
}

void Smoker::OnClick() {
  // A tap during a running puff is dropped, so two Puff routines never overlap.
  if (_isSmoke || !_isDrop) return;
  _isSmoke = true;
  StartRoutine(Puff());
}

Routine Smoker::Puff() {
  if (_beeList.empty()) {
    _isSmoke = false;
    co_return;
  }
  // The bee leaves the list before the first wait, so BeesLeft falls at once: with two bees it
  // reads 1 for the whole puff of about three seconds (0.5 + 1 + 1.5).
  Handle<farm::Reset> bee = _beeList.front();
  _beeList.erase(_beeList.begin());
  Smoke->Invert = true;
  Smoke->StartDisolve();
  SmokerSpriteRenderer->SetSprite(SmokerActiveSprite);
  co_await Seconds(PuffTime);
  SmokerSpriteRenderer->SetSprite(SmokerSprite);
  co_await Seconds(RestTime);
  if (farm::Reset* chased = bee.Get()) {
    if (Fly* fly = chased->Owner().GetComponent<Fly>()) fly->Stop();
    if (Move* move = chased->Owner().GetComponent<Move>()) move->StartMove(chased->Position);
  }
  Smoke->Invert = false;
  Smoke->StartDisolve();
  co_await Seconds(FadeTime);
  _isSmoke = false;
  if (_beeList.empty()) MoveScript->StartMove();
  SceneManager->UpdateProgress();
}

void Smoker::ResetToDefault() {
  // Stopped first, or a suspended puff would wake after the reset and count progress for it.
  StopAllRoutines();
  _beeList = BeeList;
  _isSmoke = false;
  _isDrop = false;
  SmokerSpriteRenderer->SetEnabled(false);
  SmokerSpriteRenderer->SetSprite(SmokerSprite);
  Smoke->Invert = true;
  Smoke->IsInvertReset = false;
  Smoke->ResetToDefault();
  for (auto& bee : BeeList) bee->ResetToDefault();
  Reset::ResetToDefault();
}

}  // namespace farm
