/*
 * Drives one cast of the rod as a chain of routines. OnClick works out direction and angle and
 * starts the swing; the swing starts the outward move, and the end of that move, or a catch on the
 * way, calls StopFishRod. The rod then moves home, hands over any fish and swings upright. IsMove
 * marks the way out and IsReturn the way back, and each routine reads them to choose the next
 * step.
 */
#include "minigames/fishing/FishRodBehaviour.h"

#include <algorithm>
#include <cmath>

#include "minigames/fishing/Boat.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "shell/GameManager.h"
#include "toolkit/CurvesHolder.h"

namespace farm {

FARM_REGISTER_COMPONENT(FishRodBehaviour);

void FishRodBehaviour::Describe(Schema<FishRodBehaviour>& s) {
  s.Base<Reset>("Reset");
  s.Field("IsMove", &FishRodBehaviour::IsMove);
  s.Field("IsReturn", &FishRodBehaviour::IsReturn);
  s.Field("Boat", &FishRodBehaviour::Boat).Required();
  s.Field("FishPoint", &FishRodBehaviour::FishPoint).Required();
  s.Field("MoveDirection", &FishRodBehaviour::MoveDirection);
  s.Field("CurrentMoveVector", &FishRodBehaviour::CurrentMoveVector);
  s.Field("Angle", &FishRodBehaviour::Angle);
  s.Method("StopFishRod", &FishRodBehaviour::StopFishRod);
  s.Method("OnRodMoveDone", &FishRodBehaviour::OnRodMoveDone);
  s.Method("ResetToDefault", &FishRodBehaviour::ResetToDefault);
}

namespace {

float Eased(CurveType type, float elapsed, float duration) {
  if (auto curve = CurvesHolder::GetCurve(type)) return CurvePercent(*curve, elapsed, duration);
  return duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

// Gives a unit vector in the plane, depth ignored: from (0, 0) to (3, -4) it is (0.6, -0.8). A
// point on the rod gives zero, as it has no direction.
Vector3 FishRodBehaviour::CastDirection(Vector3 rod, Vector3 point) {
  Vector3 d{point.x - rod.x, point.y - rod.y, 0};
  const float length = d.Magnitude();
  if (length <= 1e-5f) return {};
  return d * (1.0f / length);
}

// Measures how far the point lies from straight below the rod. With up at (0, 1, 0) and a point at
// (1, -1) from the rod, the angle to up is 135, so the result is -45; at (-1, -1) it is 45.
// OnClick negates it for the turn about z.
float FishRodBehaviour::CastAngle(Vector3 rod, Vector3 up, Vector3 point) {
  const Vector3 d{point.x - rod.x, point.y - rod.y, 0};
  const double lengths = static_cast<double>(d.Magnitude()) * up.Magnitude();
  float angle = 0;
  if (lengths >= 1e-15) {
    // Rounding can push the quotient slightly past 1, where acos has no result.
    const double cosine = std::clamp(Vector3::Dot(d, up) / lengths, -1.0, 1.0);
    angle = static_cast<float>(std::acos(cosine) * 180.0 / 3.14159265358979323846);
  }
  return point.x > rod.x ? angle - 180 : 180 - angle;
}

void FishRodBehaviour::OnEnable() { _mainCamera = platform::Camera::Main(); }

void FishRodBehaviour::OnClick(PointerEventData data) {
  GameManager& game = GameManager::Instance();
  game.StopSound(SoundType::Farm, 0);
  game.PlayFarmSound("DropFishRod", 0);
  if (!_mainCamera) _mainCamera = platform::Camera::Main();
  Vector3 point = data.WorldPosition;
  if (platform::Camera* camera = _mainCamera.Get())
    point = camera->ScreenToWorldPoint(data.Position);
  Transform& t = GetTransform();
  const Vector3 rod = t.Position();
  MoveDirection = CastDirection(rod, point);
  Angle = CastAngle(rod, t.Rotation() * Vector3{0, 1, 0}, point);
  // Set before the swing starts, so the boat already refuses further taps during it.
  IsMove = true;
  StartRoutine(AnimateRotation({0, 0, 0}, {0, 0, -Angle}, SwingTime));
}

Routine FishRodBehaviour::AnimateRotation(Vector3 origin, Vector3 target, float duration) {
  GameManager::BlockInput();
  const Quaternion from = Quaternion::Euler(origin);
  const Quaternion to = Quaternion::Euler(target);
  float elapsed = 0;
  while (elapsed <= duration) {
    elapsed += Time::DeltaTime();
    const float a = Eased(CurveType::Move, elapsed, duration);
    GetTransform().SetRotation(Quaternion::LerpUnclamped(from, to, a));
    co_await NextFrame;
  }
  GameManager::UnblockInput();
  if (!IsReturn) {
    const Vector3 p = GetTransform().Position();
    StartRoutine(AnimateMove(p, p + MoveDirection * CastLength, CastTime, false));
  } else if (IsMove) {
    StopFishRod();
  } else {
    // The rod is upright at home again; from here the boat may accept a tap.
    IsReturn = false;
  }
}

Routine FishRodBehaviour::AnimateMove(Vector3 origin, Vector3 target, float duration,
                                      bool isReturn) {
  GameManager::BlockInput();
  float elapsed = 0;
  while (elapsed <= duration) {
    elapsed += Time::DeltaTime();
    const float a = Eased(CurveType::FishRod, elapsed, duration);
    CurrentMoveVector = origin + (target - origin) * a;
    GetTransform().SetPosition(CurrentMoveVector);
    co_await NextFrame;
  }
  // Puts the rod exactly on the target, whatever value the curve ended with.
  GetTransform().SetPosition(target);
  GameManager::UnblockInput();
  if (isReturn) {
    const Vector3 from = GetTransform().Rotation().EulerAngles();
    StartRoutine(AnimateRotation(from, {0, 0, 0}, SwingTime));
    // The fish is handed over as the rod begins to swing upright, so both animations run side by
    // side.
    if (Boat->CatchedFish()) Boat->OnFishCatch();
  } else if (IsMove) {
    StopFishRod();
  } else if (IsReturn) {
    IsReturn = false;
  }
}

void FishRodBehaviour::StopFishRod() {
  IsMove = false;
  IsReturn = true;
  // Ends the outward move, which would otherwise fight the return over the rod's position. The
  // return starts from wherever the rod is and lasts CastTime from any distance, so an early catch
  // comes home more slowly.
  StopAllRoutines();
  GameManager& game = GameManager::Instance();
  game.StopSound(SoundType::Farm, 0);
  game.PlayFarmSound("GetFishRod", 0);
  StartRoutine(AnimateMove(GetTransform().Position(), Position, CastTime, true));
}

void FishRodBehaviour::OnRodMoveDone() {
  if (IsMove) {
    StopFishRod();
  } else {
    IsReturn = false;
  }
}

void FishRodBehaviour::ResetToDefault() {
  StopAllRoutines();
  IsMove = false;
  IsReturn = false;
  Reset::ResetToDefault();
}

}  // namespace farm
