#pragma once
#include "shell/Common.h"

namespace farm {

// Fills a round patch with copies of a template on a jittered square grid, on its first frame
// and whenever `update` is set. While active it shows its three settings in the corner.
class GridSpawner : public Component {
 public:
  bool update = false;
  // Optional: what is copied; without it the patch stays empty.
  Handle<platform::Transform> spawnTransform;
  float minSpacing = 0;
  float spacing = 1;
  int numColumns = 0;

  void Start() override;
  void Update() override;
  // Destroys the earlier copies and lays the patch out again.
  void Rebuild();

  static void Describe(Schema<GridSpawner>& s);
};

}  // namespace farm
