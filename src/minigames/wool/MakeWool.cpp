/*
 * Turns finger movement over the wheel into timed bursts of rotation, and a set number of bursts
 * into a wool ball. OnDrag starts Rotate, Rotate counts the finished burst and starts CreateWool
 * when enough have run, and CreateWool reports progress through the sheep's scene manager.
 * _isRotate keeps bursts from overlapping. The working lists of rest places and ground piles are
 * filled only by ResetToDefault, so it must run before balls can find a place to roll to.
 */
#include "minigames/wool/MakeWool.h"

#include "framework/BaseSceneManager.h"
#include "minigames/wool/Sheep.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "shell/Effects.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"
#include "toolkit/Disolve.h"
#include "toolkit/FingerMovement.h"
#include "toolkit/Move.h"
#include "toolkit/Scale.h"

namespace farm {

FARM_REGISTER_COMPONENT(MakeWool);

void MakeWool::Describe(Schema<MakeWool>& s) {
  s.Base<Reset>("Reset");
  s.Field("Speed", &MakeWool::Speed);
  s.Field("MaxRotateTime", &MakeWool::MaxRotateTime);
  s.Field("RotateCountToCreateWool", &MakeWool::RotateCountToCreateWool);
  s.Field("Sheep", &MakeWool::Sheep).Required();
  s.Field("WoolPoints", &MakeWool::WoolPoints).Required();
  s.Field("TrashHolder", &MakeWool::TrashHolder).Required();
  s.Field("WoolTemplate", &MakeWool::WoolTemplate).Required();
  s.Field("Particles", &MakeWool::Particles).Required();
  s.Field("GroundWools", &MakeWool::GroundWools).Required();
  s.Method("Hide", &MakeWool::Hide);
  s.Method("ResetToDefault", &MakeWool::ResetToDefault);
}

void MakeWool::Start() { _camera = Camera::Main(); }

bool MakeWool::IsPositionChanged() const {
  return FingerMoved(_lastDragPosition, _currentDragPosition);
}

void MakeWool::OnDrag(PointerEventData& eventData) {
  if (GeneralSettings::IsBlockInput) return;
  if (!_camera) _camera = Camera::Main();
  Camera* camera = _camera.Get();
  if (!camera) return;
  // Positions are tracked even during a burst, so the next comparison uses the latest two drag
  // events and not a stale one.
  _lastDragPosition = _currentDragPosition;
  _currentDragPosition = camera->ScreenToWorldPoint(eventData.Position);
  if (!IsPositionChanged() || _isRotate) return;
  _rotationTime = 0;
  _isRotate = true;
  GameManager::Instance().PlayFarmSound("MakeWoolSound", 3);
  StartRoutine(Rotate());
}

Routine MakeWool::Rotate() {
  while (true) {
    const float step = Time::DeltaTime();
    // Speed is scaled by the frame time: 90 degrees a second over a 0.02 s frame turns the wheel
    // by 1.8 degrees.
    GetTransform().Rotate({0, 0, -step * Speed});
    co_await Seconds(step);
    _rotationTime += Time::DeltaTime();
    if (_rotationTime < MaxRotateTime) continue;
    // Cleared as the burst ends, so a further finger movement is needed to keep the wheel turning.
    _isRotate = false;
    ++_currentRotateCount;
    if (_currentRotateCount >= RotateCountToCreateWool) StartRoutine(CreateWool());
    co_return;
  }
}

Routine MakeWool::CreateWool() {
  GameManager::BlockInput();
  _currentRotateCount = 0;
  // Piles start to vanish only when two or fewer rest places remain, checked before this ball
  // takes its own. With six places the first four balls leave the piles alone; the fifth and sixth
  // use up one each.
  if (!_currentGroundWools.empty() && _currentWoolPoints.size() <= 2) {
    Handle<Disolve> pile = _currentGroundWools.front();
    _currentGroundWools.erase(_currentGroundWools.begin());
    if (Disolve* d = pile.Get()) {
      // A sheep's reset sets Invert to true on its piles so that they appear; false makes the pile
      // fade away.
      d->Invert = false;
      d->StartDisolve();
    }
  }
  Vector3 p = GetTransform().Position();
  p.y -= BallDrop;
  GameObject* holder = TrashHolder->GetGameObject();
  SpawnEffect(*Particles, p, Quaternion::Identity(), holder, ParticlesLifetime);
  GameObject* ball = nullptr;
  if (Scene* scene = Owner().GetScene()) {
    ball = scene->Instantiate(*WoolTemplate, p, Quaternion::Identity(), holder);
  }
  if (ball) {
    _destroyObjects.emplace_back(ball);
    GameManager::Instance().PlayFarmSound("MagicShort", 4);
    ball->SetActive(true);
    if (!_currentWoolPoints.empty()) {
      // The handle is copied before the erase, which would invalidate a reference to the front
      // element. With no places left, the ball stays where it sprang out.
      Handle<platform::Transform> point = _currentWoolPoints.front();
      _currentWoolPoints.erase(_currentWoolPoints.begin());
      if (auto* move = ball->GetComponent<farm::Move>(); move && point) {
        move->StartMove(point->Position());
      }
    }
    if (auto* scale = ball->GetComponent<farm::Scale>()) scale->ScaleUp();
  }
  // Progress counts even if no ball could be instantiated, so the stage can still move on.
  Sheep->SceneManager->UpdateProgress();
  co_await Seconds(BallBlockTime);
  GameManager::UnblockInput();
}

void MakeWool::Hide() {
  GameManager::UnblockInput();
  Owner().SetActive(false);
}

void MakeWool::ResetToDefault() {
  // Routines stop first, so no running burst or ball can write to the state cleared below.
  StopAllRoutines();
  for (auto& ball : _destroyObjects) {
    if (GameObject* g = ball.Get()) platform::Destroy(g);
  }
  _destroyObjects.clear();
  // Fresh copies, because CreateWool erases from the working lists and the configured ones must
  // survive for the next round.
  _currentGroundWools = GroundWools;
  _currentWoolPoints = WoolPoints;
  _isRotate = false;
  _rotationTime = 0;
  _currentRotateCount = 0;
  _lastDragPosition = {};
  _currentDragPosition = {};
  Reset::ResetToDefault();
}

}  // namespace farm
