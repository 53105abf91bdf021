/*
 * Keeps a stream of pooled bubbles rising. The spawner waits a random pause, takes an instance
 * from its template's pool, places it and activates it. That activation makes the bubble pick its
 * picture and speed and start rising, until a "Destroy" collider sends it back to the pool.
 */
#include "minigames/fishing/Bubble.h"

#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace farm {

FARM_REGISTER_COMPONENT(Bubble);
FARM_REGISTER_COMPONENT(BubbleSpawner);

void Bubble::Describe(Schema<Bubble>& s) {
  s.Base<PooledObject>("PooledObject");
  s.Field("Sprites", &Bubble::Sprites).MinLength(1);
  s.Field("SpriteRenderer", &Bubble::SpriteRenderer).Required();
  s.Field("MaxSpeed", &Bubble::MaxSpeed);
  s.Field("MinSpeed", &Bubble::MinSpeed);
}

void Bubble::OnEnable() {
  if (!Sprites.empty()) {
    const int i = Random::Range(0, static_cast<int>(Sprites.size()));
    SpriteRenderer->SetSprite(Sprites[i]);
  }
  // A leftover Rise loop would add its steps to the new one and speed the bubble up.
  StopAllRoutines();
  _speed = Random::Range(MinSpeed, MaxSpeed);
  StartRoutine(Rise());
}

void Bubble::OnDisable() { StopAllRoutines(); }

Routine Bubble::Rise() {
  while (true) {
    const float dt = Time::DeltaTime();
    Transform& t = GetTransform();
    // Moves along the bubble's own up axis, so a tilted bubble drifts sideways; at speed 0.5 a
    // 0.02 s frame adds 0.01 units.
    t.SetPosition(t.Position() + t.Rotation() * Vector3{0, dt * _speed, 0});
    co_await Seconds(dt);
  }
}

void Bubble::OnTriggerEnter2D(platform::Collider2D& other) {
  if (other.GetGameObject() && other.Owner().CompareTag("Destroy")) ReturnToPool();
}

void BubbleSpawner::Describe(Schema<BubbleSpawner>& s) {
  s.Base<Reset>("Reset");
  s.Field("BubbleTemplate", &BubbleSpawner::BubbleTemplate).Required();
  s.Field("MinSpawnTime", &BubbleSpawner::MinSpawnTime);
  s.Field("MaxSpawnTime", &BubbleSpawner::MaxSpawnTime);
  s.Field("MinX", &BubbleSpawner::MinX);
  s.Field("MaxX", &BubbleSpawner::MaxX);
  s.Method("ResetToDefault", &BubbleSpawner::ResetToDefault);
}

void BubbleSpawner::OnEnable() {
  // The template keeps its one pool: waking again does not make another.
  BubbleTemplate->CheckPoolInstance();
  StartRoutine(Spawn());
}

void BubbleSpawner::OnDisable() { ResetToDefault(); }

// The first bubble comes after the first pause, so every level opens on the same still pond.
Routine BubbleSpawner::Spawn() {
  while (true) {
    const float wait = Random::Range(MinSpawnTime, MaxSpawnTime);
    co_await Seconds(wait);
    if (Bubble* bubble = BubbleTemplate->GetPooledInstance<Bubble>()) {
      Transform& t = bubble->GetTransform();
      t.SetParent(&GetTransform(), true);
      // These are world coordinates, not offsets from the spawner. The place is set before
      // activation, so the bubble starts rising from there.
      t.SetPosition({Random::Range(MinX, MaxX), StartY, StartZ});
      bubble->Owner().SetActive(true);
    }
  }
}

void BubbleSpawner::ResetToDefault() {
  // Works on a snapshot, so destroying children does not disturb the loop over them.
  for (auto& child : ChildSnapshot(Owner().Children())) {
    if (GameObject* g = child.Get()) platform::Destroy(g);
  }
  UpdateTransform();
  UpdateValues();
}

}  // namespace farm
