/*
 * Spawns copies of a template under a parent transform. Enabling refills the free spots from
 * Positions and calls Activate, which starts the timed routine unless spawning is manual. The
 * routine and outside callers both go through SpawnNext, so they use up the same spots and raise
 * the same count. Activate on its own restarts the count but does not refill the spots.
 */
#include "framework/ItemSpawner.h"

#include "platform/core/TypeRegistry.h"
#include "shell/Effects.h"

namespace farm {

FARM_REGISTER_COMPONENT(ItemSpawner);

void ItemSpawner::Describe(Schema<ItemSpawner>& s) {
  using Self = ItemSpawner;
  s.Field("ItemTemplate", &Self::ItemTemplate).Required();
  s.Field("SpawnParticles", &Self::SpawnParticles);
  s.Field("Count", &Self::Count);
  s.Field("Delay", &Self::Delay);
  s.Field("OffsetZ", &Self::OffsetZ);
  s.Field("IsSpawnManually", &Self::IsSpawnManually);
  s.Field("IsUseOffsetZ", &Self::IsUseOffsetZ);
  s.Field("Positions", &Self::Positions);
  s.Field("_transform", &Self::_transform);
  s.Method("Activate", &Self::Activate);
  s.Method("SpawnNext", &Self::SpawnNextCall);
  s.Method("Reset", &Self::Reset);
}

platform::Transform& ItemSpawner::Parent() {
  if (!_transform) _transform = &GetTransform();
  return *_transform.Get();
}

void ItemSpawner::Awake() { Parent(); }

void ItemSpawner::OnEnable() {
  // A manual spawner keeps its parent's children when it is enabled again; an automatic one clears
  // them before its new run.
  if (!IsSpawnManually) DestroyChildren();
  CurrentPositions = Positions;
  Activate();
}

void ItemSpawner::Activate() {
  _currentCount = 0;
  if (IsSpawnManually) return;
  // A second run beside the first would spawn twice as fast.
  StopRoutine(_run);
  _run = StartRoutine(AutomaticRun());
}

Routine ItemSpawner::AutomaticRun() {
  while (true) {
    SpawnNext();
    const float delay = Delay;
    co_await Seconds(delay);
    // The test comes after the spawn and the wait, so even a Count of 0 makes one copy. With Count
    // 3 and Delay 1, copies come at 0, 1 and 2 seconds and the run ends at 3.
    if (_currentCount >= Count) co_return;
  }
}

GameObject* ItemSpawner::SpawnNext() {
  platform::Transform& parent = Parent();
  Vector3 spot = GetTransform().Position();
  if (!CurrentPositions.empty()) {
    int pick = Random::Range(0, static_cast<int>(CurrentPositions.size()));
    spot = CurrentPositions[pick];
    CurrentPositions.erase(CurrentPositions.begin() + pick);
  }
  if (IsUseOffsetZ) spot.z = OffsetZ;
  Scene* scene = Owner().GetScene();
  if (GameObject* particles = SpawnParticles.Get()) {
    SpawnEffect(*particles, spot, Quaternion(), parent.GetGameObject(), ParticlesLifetime);
  }
  GameObject* copy = nullptr;
  // Without a scene the result is null, yet the count below still rises, so an automatic run still
  // comes to its end.
  if (scene) {
    copy = scene->Instantiate(*ItemTemplate, spot, Quaternion(), parent.GetGameObject());
    copy->SetActive(true);
  }
  ++_currentCount;
  return copy;
}

void ItemSpawner::Reset() { DestroyChildren(); }

void ItemSpawner::DestroyChildren() {
  GameObject* parent = Parent().GetGameObject();
  // Walks a snapshot of handles, not the live child list, and skips a child that is gone by its
  // turn.
  for (auto& child : ChildSnapshot(parent->Children())) {
    if (GameObject* g = child.Get()) platform::Destroy(g);
  }
}

}  // namespace farm
