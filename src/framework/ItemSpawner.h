#pragma once
#include <vector>

#include "shell/Common.h"

namespace farm {

// Places copies of a template at design-time spots: by itself, one every Delay seconds until
// Count copies are made, or one per SpawnNext() call when IsSpawnManually. Each spot is used once
// per run; after that copies stand at the spawner's own position.
class ItemSpawner : public Component {
 public:
  Handle<GameObject> ItemTemplate;
  // Optional: the effect copied at each spawn; empty means none.
  Handle<GameObject> SpawnParticles;
  int Count = 1;
  float Delay = 1;
  float OffsetZ = -3;
  bool IsSpawnManually = false;
  bool IsUseOffsetZ = true;
  std::vector<Vector3> Positions;
  std::vector<Vector3> CurrentPositions;
  // Optional: parent of the copies; the own transform when unset.
  Handle<platform::Transform> _transform;

  static constexpr float ParticlesLifetime = 1;

  void Awake() override;
  void OnEnable() override;

  // Starts counting afresh and, unless manual, a new automatic run (ending one still running).
  void Activate();
  // One copy, at a free spot picked at random if any is left; returns it.
  GameObject* SpawnNext();
  // Destroys the copies made so far; the free spots, the count and a running run stay.
  void Reset();

  int CurrentCount() const { return _currentCount; }
  bool IsRunning() const { return _run.IsRunning(); }

  static void Describe(Schema<ItemSpawner>& s);

 private:
  Routine AutomaticRun();
  void SpawnNextCall() { SpawnNext(); }
  platform::Transform& Parent();
  void DestroyChildren();

  int _currentCount = 0;
  RoutineHandle _run;
};

}  // namespace farm
