/*
 * Rebuild clears the object's children and walks a square grid, keeping the cells inside a circle
 * and shifting each copy by a random amount; Start and the update flag both lead to it.
 */
#include "framework/GridSpawner.h"

#include <cmath>

#include "platform/core/TypeRegistry.h"
#include "platform/render/Overlay.h"

namespace farm {

FARM_REGISTER_COMPONENT(GridSpawner);

void GridSpawner::Describe(Schema<GridSpawner>& s) {
  s.Field("update", &GridSpawner::update)
      .Field("spawnTransform", &GridSpawner::spawnTransform)
      .Field("minSpacing", &GridSpawner::minSpacing)
      .Field("spacing", &GridSpawner::spacing)
      .Field("numColumns", &GridSpawner::numColumns)
      .Method("Rebuild", &GridSpawner::Rebuild);
}

void GridSpawner::Start() { Rebuild(); }

void GridSpawner::Update() {
  if (update) {
    // Cleared first, so one request gives one rebuild.
    update = false;
    Rebuild();
  }
  const Color white{1, 1, 1, 1};
  Overlay::Label({10, 10, 100, 20}, Format("minSpacing: {0}", minSpacing), 16,
                 TextAnchor::UpperLeft, white);
  Overlay::Label({10, 30, 100, 20}, Format("spacing: {0}", spacing), 16, TextAnchor::UpperLeft,
                 white);
  Overlay::Label({10, 50, 100, 20}, Format("numColumns: {0}", numColumns), 16,
                 TextAnchor::UpperLeft, white);
}

void GridSpawner::Rebuild() {
  // Every child goes, whether it is a copy or not, so keep the template elsewhere. This happens
  // even when there is no template to copy.
  for (auto& child : ChildSnapshot(Owner().Children())) {
    if (GameObject* g = child.Get()) platform::Destroy(g);
  }
  platform::Transform* templateTransform = spawnTransform.Get();
  Scene* scene = Owner().GetScene();
  if (!templateTransform || !scene) return;
  const float h = spacing * numColumns * 0.5f;
  // Spacing 1 and minSpacing 0.6 give 0.2: two neighbours shifted towards each other stay 0.6
  // apart.
  const float jitter = (spacing - minSpacing) * 0.5f;
  for (int i = 0; i < numColumns; ++i) {
    for (int j = 0; j < numColumns; ++j) {
      float x = spacing * i;
      float y = spacing * j;
      // With spacing 1 and 4 columns h is 2: cell (0, 0) lies 2.83 from the centre and is skipped,
      // (0, 2) lies exactly 2 away and stays. The test precedes the jitter, so a copy may end
      // slightly outside the circle.
      if (std::hypot(x - h, y - h) > h) continue;
      float u = Random::Value();
      float v = Random::Value();
      Vector3 at{x + (2 * u - 1) * jitter, y + (2 * v - 1) * jitter, 0};
      GameObject* copy = scene->Instantiate(*templateTransform->GetGameObject(), at, Quaternion());
      copy->SetParent(GetGameObject(), true);
    }
  }
}

}  // namespace farm
