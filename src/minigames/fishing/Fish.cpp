/*
 * Swims a fish and reports what it touches to the boat. Activation picks a speed and starts the
 * swim loop; a "Respawn" collider returns the fish to the pool, while a "FishRod" collider offers
 * it to the boat as a catch. Both ways lead to ResetToDefault, which hides the fish until its next
 * release.
 */
#include "minigames/fishing/Fish.h"

#include "minigames/fishing/Boat.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace farm {

FARM_REGISTER_COMPONENT(Fish);

namespace {
// The flag exists only so that its initializer registers the names at start-up; the numbers must
// match the values of FishType.
[[maybe_unused]] const bool registered = [] {
  RegisterEnumNames<FishType>({{"Red", 0}, {"Blue", 1}, {"Yellow", 2}});
  return true;
}();
}  // namespace

void Fish::Describe(Schema<Fish>& s) {
  s.Base<Reset>("Reset");
  s.Field("MoveDirection", &Fish::MoveDirection);
  s.Field("Speed", &Fish::Speed);
  s.Field("Boat", &Fish::Boat);
  s.Field("BoxCollider2D", &Fish::BoxCollider2D).Required();
  s.Field("Type", &Fish::Type);
  s.Field("IsFlip", &Fish::IsFlip);
  s.Field("SpriteRenderer", &Fish::SpriteRenderer);
  s.Field("CaughtSortingOrder", &Fish::CaughtSortingOrder);
  s.Method("StartMove", &Fish::StartMove);
  s.Method("Stop", &Fish::Stop);
  s.Method("ResetToDefault", &Fish::ResetToDefault);
}

void Fish::OnLoaded() {
  Reset::OnLoaded();
  // The pond the fish was placed in is where its reset brings it back.
  if (!Parent) Parent = GetTransform().Parent();
  // Remembered here because OnCaught overwrites the order and ResetToDefault has to restore it.
  if (platform::SpriteRenderer* r = SpriteRenderer.Get()) _sortingOrder = r->SortingOrder;
}

// Only the sign of the scale counts, not its size: with MoveDirection (-1, 0, 0) and an x scale of
// -2, an unrotated fish swims along (1, 0, 0).
Vector3 Fish::SwimDirection() const {
  const Transform& t = GetTransform();
  Vector3 scale = t.LossyScale();
  Vector3 own = MoveDirection;
  if (scale.x < 0) own.x = -own.x;
  if (scale.y < 0) own.y = -own.y;
  return t.Rotation() * own;
}

void Fish::OnEnable() {
  Speed = Random::Range(MinSpeed, MaxSpeed);
  StartMove();
}

void Fish::StartMove() {
  if (!Owner().ActiveInHierarchy()) return;
  StartRoutine(Swim());
}

void Fish::Stop() { StopAllRoutines(); }

void Fish::OnCaught() {
  Stop();
  platform::SpriteRenderer* r = SpriteRenderer.Get();
  if (r && CaughtSortingOrder != 0) r->SortingOrder = CaughtSortingOrder;
}

Routine Fish::Swim() {
  while (true) {
    const float dt = Time::DeltaTime();
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + SwimDirection() * (dt * Speed));
    co_await Seconds(dt);
  }
}

void Fish::OnTriggerEnter2D(platform::Collider2D& other) {
  if (!other.GetGameObject()) return;
  if (other.Owner().CompareTag("Respawn")) {
    if (farm::Boat* boat = Boat.Get()) boat->AddFish(this);
    ResetToDefault();
  } else if (other.Owner().CompareTag("FishRod")) {
    // Must come before CatchFish, which turns the collider on again when it refuses the fish.
    BoxCollider2D->SetEnabled(false);
    if (farm::Boat* boat = Boat.Get()) boat->CatchFish(this);
  }
}

void Fish::ResetToDefault() {
  // The swim loop ends first, so it cannot move the fish off the restored pose.
  StopAllRoutines();
  Reset::ResetToDefault();
  BoxCollider2D->SetEnabled(true);
  if (platform::SpriteRenderer* r = SpriteRenderer.Get()) r->SortingOrder = _sortingOrder;
  Owner().SetActive(false);
}

}  // namespace farm
