#include "minigames/carrots/Hole.h"

#include "framework/BaseSceneManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "shell/GameManager.h"
#include "toolkit/Scale.h"

namespace farm {

FARM_REGISTER_COMPONENT(Hole);

void Hole::Describe(Schema<Hole>& s) {
  s.Base<Reset>("Reset")
      .Field("SceneManager", &Hole::SceneManager)
      .Field("Mole", &Hole::Mole)
      .Field("ScaleScript", &Hole::ScaleScript)
      .Field("EarthAnimator", &Hole::EarthAnimator)
      .Field("Carrot", &Hole::Carrot)
      .Field("SeedsDropzone", &Hole::SeedsDropzone)
      .Field("Particles", &Hole::Particles)
      .Field("MoleAnimator", &Hole::MoleAnimator)
      .Method("OnMoleClick", &Hole::OnMoleClick)
      .Method("HideMole", &Hole::HideMole)
      .Method("ScaleDown", &Hole::ScaleDown)
      .Method("ActivateCarrot", &Hole::ActivateCarrot)
      .Method("ShowParticles", &Hole::ShowParticles)
      .Method("UpdateProgress", &Hole::UpdateProgress)
      .Method("ResetToDefault", &Hole::ResetToDefault);
}

float Hole::MoleZ(float localY) {
  if (localY < 0) return LowRowZ;
  if (localY <= HighRowY) return MiddleRowZ;
  return HighRowZ;
}

void Hole::Awake() {
  Reset::Awake();
  if (GameObject* mole = Mole.Get()) {
    Transform& t = mole->GetTransform();
    Vector3 p = t.Position();
    p.z = MoleZ(GetTransform().LocalPosition().y);
    t.SetPosition(p);
  }
}

bool Hole::IsMoleUp() const {
  GameObject* mole = Mole.Get();
  return mole && mole->ActiveSelf();
}

void Hole::OnMoleClick() {
  if (_isClick) return;
  _isClick = true;
  StartRoutine(Hit());
}

Routine Hole::Hit() {
  GameManager& game = GameManager::Instance();
  game.PlayFarmSound("MagicShort", 1);
  game.PlaySoundWithDelay(SoundType::Farm, "KillMole", 1, KillSoundDelay);
  if (Animator* animator = MoleAnimator.Get()) animator->SetTrigger("IsHide");
  co_await Seconds(HitWait);
  if (GameObject* mole = Mole.Get()) mole->SetActive(false);
  UpdateProgress();
  _isClick = false;
}

void Hole::HideMole() {
  if (!IsMoleUp()) return;
  StartRoutine(Hide());
}

Routine Hole::Hide() {
  _isClick = true;
  GameManager::Instance().PlayFarmSound("MoleJoin", 0);
  if (Animator* animator = MoleAnimator.Get()) animator->SetTrigger("IsHide");
  co_await Seconds(HitWait);
  if (GameObject* mole = Mole.Get()) mole->SetActive(false);
  _isClick = false;
}

void Hole::ScaleDown() {
  if (farm::Scale* scale = ScaleScript.Get()) scale->ScaleDown();
  if (GameObject* zone = SeedsDropzone.Get()) zone->SetActive(true);
}

void Hole::ActivateCarrot() {
  if (GameObject* carrot = Carrot.Get()) carrot->SetActive(true);
  if (GameObject* zone = SeedsDropzone.Get()) zone->SetActive(false);
}

void Hole::ShowParticles() {
  if (_isParticlesShowed) return;
  _isParticlesShowed = true;
  GameObject* particles = Particles.Get();
  Scene* scene = Owner().GetScene();
  if (!particles || !scene) return;
  GameObject* copy =
      scene->Instantiate(*particles, GetTransform().Position(), Quaternion::Identity(), &Owner());
  copy->SetActive(true);
  platform::Destroy(copy, ParticlesLifetime);
}

void Hole::UpdateProgress() {
  if (BaseSceneManager* manager = SceneManager.Get()) manager->UpdateProgress();
}

void Hole::ResetToDefault() {
  Reset::ResetToDefault();
  if (GameObject* zone = SeedsDropzone.Get()) zone->SetActive(false);
  if (Animator* earth = EarthAnimator.Get()) earth->SetEnabled(false);
  _isParticlesShowed = false;
  _isClick = false;
}

bool Hole::IsWater(const platform::Collider2D& other) const {
  return other.GetGameObject() && other.Owner().CompareTag("Water");
}

void Hole::OnTriggerEnter2D(platform::Collider2D& other) {
  if (!IsWater(other)) return;
  Animator* earth = EarthAnimator.Get();
  if (!earth) return;
  if (!earth->Enabled()) {
    earth->SetEnabled(true);
    earth->Play("Earth");
    StartRoutine(EarthWait());
  }
  earth->SetSpeed(1);
}

void Hole::OnTriggerExit2D(platform::Collider2D& other) {
  if (!IsWater(other)) return;
  if (Animator* earth = EarthAnimator.Get()) earth->SetSpeed(0);
}

// Counts the hole once its earth has soaked through to the idle state.
Routine Hole::EarthWait() {
  while (true) {
    Animator* earth = EarthAnimator.Get();
    if (!earth) co_return;
    if (earth->IsTag("Idle")) break;
    co_await NextFrame;
  }
  UpdateProgress();
}

}  // namespace farm
