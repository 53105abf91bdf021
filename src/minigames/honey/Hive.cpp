/*
 * Two flags take the hive from closed to tappable to open. ActivateHive sets the first and starts
 * the pulse, OnClick requires it and sets the second, and ActivateHoneyComb later lets the comb be
 * dragged. ResetToDefault clears both and undoes the visible changes.
 */
#include "minigames/honey/Hive.h"

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "shell/GameManager.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Scale.h"

namespace farm {

FARM_REGISTER_COMPONENT(Hive);

void Hive::Describe(Schema<Hive>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Hive::SceneManager).Required();
  s.Field("SpriteRenderer", &Hive::SpriteRenderer).Required();
  s.Field("HiveSprite", &Hive::HiveSprite);
  s.Field("OpenHiveSprite", &Hive::OpenHiveSprite);
  s.Field("HoneyComb", &Hive::HoneyComb).Required();
  s.Field("ScaleScript", &Hive::ScaleScript).Required();
  s.Method("ActivateHive", &Hive::ActivateHive);
  s.Method("ActivateHoneyComb", &Hive::ActivateHoneyComb);
  s.Method("OnClick", &Hive::OnClick);
  s.Method("ResetToDefault", &Hive::ResetToDefault);
}

void Hive::SetColliderEnabled(bool enabled) {
  // A hive without a collider is left as it is.
  if (auto* collider = Owner().GetComponent<platform::Collider2D>()) collider->SetEnabled(enabled);
}

void Hive::ActivateHive() {
  _isHiveActive = true;
  ScaleScript->StartScale();
}

void Hive::ActivateHoneyComb() {
  if (auto* drag = HoneyComb->Owner().GetComponent<DragBehaviour>()) drag->SetEnabled(true);
}

void Hive::OnClick() {
  // Taps before ActivateHive or after opening are ignored, so a hive counts once until its reset.
  if (!_isHiveActive || _isHiveCombActive) return;
  GameManager::Instance().PlayFarmSound("OpenHive");
  SetColliderEnabled(false);
  ScaleScript->Stop();
  // The pulse may stop at any size, so the scale is set explicitly.
  GetTransform().SetLocalScale(Scale);
  SpriteRenderer->SetSprite(OpenHiveSprite);
  SceneManager->UpdateProgress();
  HoneyComb->Owner().SetActive(true);
  _isHiveCombActive = true;
}

void Hive::ResetToDefault() {
  _isHiveActive = false;
  _isHiveCombActive = false;
  ScaleScript->Stop();
  HoneyComb->ResetToDefault();
  // The comb must not be draggable again before ActivateHoneyComb.
  if (auto* drag = HoneyComb->Owner().GetComponent<DragBehaviour>()) drag->SetEnabled(false);
  SpriteRenderer->SetSprite(HiveSprite);
  // The tap opened the hive by switching its collider off; a new level opens it again.
  SetColliderEnabled(true);
  Reset::ResetToDefault();
}

}  // namespace farm
