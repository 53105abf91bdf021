/*
 * Feeds one hen and later makes it lay. A dropped worm goes through OnWormDrop and UpdateProgress
 * to the scene manager, while EggsSceneManager calls OpenMouse for the beak and LayEgg for the
 * eggs. _wormsCount decides whether the beak may still open.
 */
#include "minigames/eggs/Hen.h"

#include "framework/BaseSceneManager.h"
#include "minigames/eggs/Egg.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "toolkit/Dropzone.h"

namespace farm {

FARM_REGISTER_COMPONENT(Hen);

void Hen::Describe(Schema<Hen>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Hen::SceneManager).Required();
  s.Field("EggTemplate", &Hen::EggTemplate).Required();
  s.Field("Animator", &Hen::Animator).Required();
  s.Field("EggPosition", &Hen::EggPosition).Required();
  s.Field("Dropzone", &Hen::Dropzone).Required();
  s.Field("Arrow", &Hen::Arrow).Required();
  s.Field("IsFirstTime", &Hen::IsFirstTime);
  s.Method("OnWormDrop", &Hen::OnWormDrop);
  s.Method("UpdateProgress", &Hen::UpdateProgress);
  s.Method("LayEgg", &Hen::LayEgg);
  s.Method("OpenMouse", &Hen::OpenMouse);
  s.Method("ResetToDefault", &Hen::ResetToDefault);
}

void Hen::OnWormDrop() {
  if (IsFull()) {
    Arrow->SetActive(false);
    return;
  }
  // Counted before UpdateProgress, which reads IsFull: the second worm makes the count 2 and shuts
  // the beak.
  ++_wormsCount;
  GameManager::Instance().PlayFarmSound("HenEatWorm", 2);
  UpdateProgress();
}

void Hen::UpdateProgress() {
  SceneManager->UpdateProgress();
  // EggsSceneManager skips closing the beaks on the worm that completes the stage, so a full hen
  // closes its own.
  if (IsFull()) OpenMouse(false);
}

GameObject* Hen::LayEgg(float speed) {
  GameManager::Instance().PlayFarmSound("HenCackle", 1);
  LogInfo("{0} lays an egg", Owner().Name);
  Scene* scene = Owner().GetScene();
  if (!scene) return nullptr;
  GameObject* copy =
      scene->Instantiate(*EggTemplate, EggPosition->Position(), Quaternion(), &Owner());
  // Speed is set before the copy is activated. The result is null when the hen has no scene, so
  // callers must check it.
  if (Egg* egg = copy->GetComponent<Egg>()) egg->Speed = speed;
  copy->SetActive(true);
  Animator->SetTrigger("IsLayEgg");
  return copy;
}

void Hen::OpenMouse(bool isOpen) {
  // A full hen refuses to open, but a call to close still goes through and hides the arrow.
  if (isOpen && IsFull()) return;
  if (IsFirstTime && isOpen) {
    Arrow->SetActive(true);
    IsFirstTime = false;
  } else {
    Arrow->SetActive(false);
  }
  Animator->SetBool("IsOpenMouth", isOpen);
}

void Hen::ResetToDefault() {
  Arrow->SetActive(false);
  _wormsCount = 0;
  // The beak takes two worms again.
  Dropzone->Reset();
  Animator->SetBool("IsOpenMouth", false);
  Reset::ResetToDefault();
}

}  // namespace farm
