/*
 * Moves the main camera and makes room for a strip at the bottom of the screen. CameraManager
 * places the camera at once or steps it towards _movePosition in a routine, reaching it through a
 * cached handle. PlayArea enlarges and lowers the view on enable and keeps the old size and the
 * lift so that disable can undo both.
 */
#include "shell/CameraManager.h"

#include <algorithm>

#include "platform/app/Settings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"

namespace farm {

FARM_REGISTER_COMPONENT(CameraManager);
FARM_REGISTER_COMPONENT(PlayArea);

void CameraManager::Describe(Schema<CameraManager>& s) {
  s.Field("Speed", &CameraManager::Speed)
      .Field("SceneCameraPosition", &CameraManager::SceneCameraPosition)
      .Field("MenuCameraPosition", &CameraManager::MenuCameraPosition)
      .Method("SetSceneCamera", &CameraManager::SetSceneCameraCall)
      .Method("SetMenuCamera", &CameraManager::SetMenuCameraCall)
      .Method("MoveCamera", &CameraManager::MoveCameraCall)
      .Method("MoveToStart", &CameraManager::MoveToStartCall);
}

void CameraManager::Start() { CameraTransform(); }

platform::Transform* CameraManager::CameraTransform() {
  // The camera is looked up again whenever the handle yields nothing, so callers must handle null
  // on each call.
  if (platform::Transform* t = _transform.Get()) return t;
  platform::Camera* camera = platform::Camera::Main();
  if (!camera) {
    LogWarning("CameraManager: no main camera");
    return nullptr;
  }
  _camera = Handle<platform::Camera>(camera);
  _transform = Handle<platform::Transform>(&camera->GetTransform());
  return _transform.Get();
}

void CameraManager::SetSceneCamera(Action /*action*/) {
  // A move left running would pull the camera away again on its next step.
  StopAllRoutines();
  if (platform::Transform* t = CameraTransform()) t->SetPosition(SceneCameraPosition);
}

void CameraManager::SetMenuCamera(Action /*action*/) {
  if (platform::Transform* t = CameraTransform()) t->SetPosition(MenuCameraPosition);
}

void CameraManager::MoveCamera(const Vector3& position, Action action) {
  // The target is a member read at every step, so a move already running turns to the new position
  // too.
  _movePosition = position;
  StartRoutine(Move(std::move(action)));
}

void CameraManager::MoveToStart(Action action) { MoveCamera({0, 0, -10}, std::move(action)); }

Routine CameraManager::Move(Action action) {
  while (true) {
    platform::Transform* t = CameraTransform();
    // Losing the camera ends the move without running the action.
    if (!t) co_return;
    // At Speed 10 a 0.016 s frame moves 0.16 units; MoveTowards does not overshoot the target.
    Vector3 next = Vector3::MoveTowards(t->Position(), _movePosition, Speed * Time::DeltaTime());
    t->SetPosition(next);
    if (Vector3::Distance(next, _movePosition) < 0.01f) {
      if (action) action();
      co_return;
    }
    Seconds lastFrame(Time::DeltaTime());
    co_await lastFrame;
  }
}

void PlayArea::Describe(Schema<PlayArea>&) {}

float PlayArea::StripFraction() {
  const float height = platform::Canvas::DesignHeight();
  if (height <= 0) return 0;
  const float strip = platform::Settings::Instance().GetFloat("screen.bannerStrip", 0);
  // At most half the screen: beyond that there would be no play area left.
  return std::clamp(strip, 0.0f, height / 2) / height;
}

void PlayArea::OnEnable() {
  platform::Camera* camera = platform::Camera::Main();
  const float strip = StripFraction();
  if (!camera || strip <= 0) return;
  camera_ = Handle<platform::Camera>(camera);
  size_ = camera->OrthographicSize;
  // With size 5 and strip 0.1 the new size is 5.556 and the lift 0.556. The top edge stays at y +
  // 5, as -0.556 + 5.556 = 5. The strip is at most 0.5, so the size at most doubles.
  const float size = size_ / (1 - strip);
  lift_ = size - size_;
  camera->OrthographicSize = size;
  platform::Transform& t = camera->GetTransform();
  Vector3 p = t.Position();
  p.y -= lift_;
  t.SetPosition(p);
  placedY_ = p.y;
  applied_ = true;
}

void PlayArea::OnDisable() {
  if (!applied_) return;
  applied_ = false;
  platform::Camera* camera = camera_.Get();
  if (!camera) return;
  camera->OrthographicSize = size_;
  platform::Transform& t = camera->GetTransform();
  Vector3 p = t.Position();
  // Only y is compared, exactly, with the value set on enable: a camera moved sideways still gets
  // its lift back, one moved vertically stays where it is. The size is restored in both cases.
  if (p.y != placedY_) return;
  p.y += lift_;
  t.SetPosition(p);
}

}  // namespace farm
