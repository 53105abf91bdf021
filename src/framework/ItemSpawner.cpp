#include "framework/ItemSpawner.h"

#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(ItemSpawner);

void ItemSpawner::Describe(Schema<ItemSpawner>& s) {
  using Self = ItemSpawner;
  s.Field("ItemTemplate", &Self::ItemTemplate)
      .Field("SpawnParticles", &Self::SpawnParticles)
      .Field("Count", &Self::Count)
      .Field("Delay", &Self::Delay)
      .Field("OffsetZ", &Self::OffsetZ)
      .Field("IsSpawnManually", &Self::IsSpawnManually)
      .Field("IsUseOffsetZ", &Self::IsUseOffsetZ)
      .Field("Positions", &Self::Positions)
      .Field("_transform", &Self::_transform)
      .Method("Activate", &Self::Activate)
      .Method("SpawnNext", &Self::SpawnNextCall)
      .Method("Reset", &Self::Reset);
}

platform::Transform& ItemSpawner::Parent() {
  if (!_transform) _transform = &GetTransform();
  return *_transform.Get();
}

void ItemSpawner::Awake() { Parent(); }

void ItemSpawner::OnEnable() {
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
  if (GameObject* particles = SpawnParticles.Get(); particles && scene) {
    GameObject* effect = scene->Instantiate(*particles, spot, Quaternion(), parent.GetGameObject());
    scene->Destroy(effect, ParticlesLifetime);
  }
  GameObject* copy = nullptr;
  if (GameObject* item = ItemTemplate.Get(); item && scene) {
    copy = scene->Instantiate(*item, spot, Quaternion(), parent.GetGameObject());
    copy->SetActive(true);
  } else {
    LogWarning("ItemSpawner {0}: no ItemTemplate", Owner().Name);
  }
  ++_currentCount;
  return copy;
}

void ItemSpawner::Reset() { DestroyChildren(); }

void ItemSpawner::DestroyChildren() {
  GameObject* parent = Parent().GetGameObject();
  for (auto& child : ChildSnapshot(parent->Children())) {
    if (GameObject* g = child.Get()) platform::Destroy(g);
  }
}

}  // namespace farm
