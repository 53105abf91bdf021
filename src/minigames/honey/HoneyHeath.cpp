/*
 * Turns finger movement into spinning time for the comb inside. OnDrop shows the inner comb and
 * the handle, OnDrag starts a burst of turning, and Spin advances two clocks: _rotationTime limits
 * the burst, while _step adds up over all bursts until the comb is finished. Spin then hides
 * everything and reports progress; ResetToDefault can cut it short at any point.
 */
#include "minigames/honey/HoneyHeath.h"

#include <algorithm>

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "shell/Effects.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"
#include "toolkit/CurvesHolder.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"
#include "toolkit/FingerMovement.h"

namespace farm {

FARM_REGISTER_COMPONENT(HoneyHeath);

void HoneyHeath::Describe(Schema<HoneyHeath>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &HoneyHeath::SceneManager).Required();
  s.Field("Circle", &HoneyHeath::Circle).Required();
  s.Field("HoneyComb", &HoneyHeath::HoneyComb).Required();
  s.Field("CombMovePosition", &HoneyHeath::CombMovePosition);
  s.Field("Dropzone", &HoneyHeath::Dropzone).Required();
  s.Field("Particles", &HoneyHeath::Particles).Required();
  s.Field("Speed", &HoneyHeath::Speed);
  s.Field("MaxRotateTime", &HoneyHeath::MaxRotateTime);
  s.Method("OnDrop", &HoneyHeath::OnDrop);
  s.Method("ResetToDefault", &HoneyHeath::ResetToDefault);
}

void HoneyHeath::Start() {
  _camera = platform::Camera::Main();
  _moveCurve = CurvesHolder::GetCurve(CurveType::Move);
}

bool HoneyHeath::IsPositionChanged() const {
  return FingerMoved(_lastDragPosition, _currentDragPosition);
}

void HoneyHeath::OnDrop() {
  // The comb now spins inside: the one the child brought leaves the hive's side for good.
  if (DragBehaviour* dropped = Dropzone->DragItem.Get()) dropped->Owner().SetActive(false);
  // Spin moves the inner comb away from this point and puts it back here when done, so the next
  // comb starts from the same place.
  _honeyCombStartPosition = HoneyComb->GetTransform().Position();
  HoneyComb->Owner().SetActive(true);
  Circle->Owner().SetActive(true);
  _step = 0;
}

void HoneyHeath::OnBeginDrag(PointerEventData& eventData) { OnDrag(eventData); }

void HoneyHeath::OnDrag(PointerEventData& eventData) {
  // The inner comb is shown only from OnDrop until Spin finishes, so drags at other times do
  // nothing.
  if (GeneralSettings::IsBlockInput || !HoneyComb->Owner().ActiveSelf()) return;
  if (!_camera) _camera = platform::Camera::Main();
  platform::Camera* camera = _camera.Get();
  if (!camera) return;
  _lastDragPosition = _currentDragPosition;
  _currentDragPosition = camera->ScreenToWorldPoint(eventData.Position);
  // Movement during a burst adds no time to it; a new burst needs movement after the current one
  // has ended.
  if (!IsPositionChanged() || _isRotate) return;
  // Only the burst clock restarts. _step keeps what earlier bursts have earned.
  _rotationTime = 0;
  SetRepeatSound(true);
  StartRoutine(Spin(SpinTime, _honeyCombStartPosition));
}

void HoneyHeath::SetRepeatSound(bool on) {
  // The flag and the sound change together, so _isRotate also tells whether this sound is playing.
  _isRotate = on;
  if (on) {
    GameManager::Instance().PlayRepeatSound("MoveHoneyHeathHandle");
  } else {
    GameManager::Instance().StopRepeatSound();
  }
}

Routine HoneyHeath::Spin(float duration, Vector3 start) {
  while (true) {
    // Tested before the burst limit, so a comb that reaches both in one frame is finished. With
    // MaxRotateTime at 1 and a duration of 2, the second burst completes it.
    if (_step >= duration) {
      SetRepeatSound(false);
      Dropzone->Reset();
      Circle->Owner().SetActive(false);
      HoneyComb->ResetToDefault();
      HoneyComb->Owner().SetActive(false);
      HoneyComb->GetTransform().SetPosition(_honeyCombStartPosition);
      SceneManager->UpdateProgress();
      SpawnEffect(*Particles, GetTransform().Position(), Quaternion::Identity(),
                  &SceneManager->Owner(), ParticlesLifetime);
      GameManager::Instance().PlayFarmSound("MagicShort");
      co_return;
    }
    if (_rotationTime >= MaxRotateTime) {
      SetRepeatSound(false);
      co_return;
    }
    const float turn = Time::DeltaTime();
    Transform& handle = *Circle;
    handle.SetLocalRotation(handle.LocalRotation() *
                            Quaternion::AngleAxis(turn * Speed, {0, 0, -1}));
    co_await Seconds(turn);
    // Read again after the wait, so the clocks advance by the frame in which the routine resumes.
    const float dt = Time::DeltaTime();
    _rotationTime += dt;
    _step += dt;
    // Without a curve the path is linear: _step 0.5 of 2 gives 0.25, a quarter of the way to
    // CombMovePosition.
    const float a = _moveCurve ? CurvePercent(*_moveCurve, _step, duration)
                               : std::clamp(_step / duration, 0.0f, 1.0f);
    HoneyComb->GetTransform().SetPosition(start + (CombMovePosition - start) * a);
  }
}

void HoneyHeath::ResetToDefault() {
  StopAllRoutines();
  // A stopped routine can't silence its own sound. The test keeps this from stopping a repeat
  // sound started elsewhere.
  if (_isRotate) SetRepeatSound(false);
  _rotationTime = 0;
  _step = 0;
  Dropzone->Reset();
  Circle->Owner().SetActive(false);
  HoneyComb->ResetToDefault();
  Reset::ResetToDefault();
}

}  // namespace farm
