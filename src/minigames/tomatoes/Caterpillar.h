#pragma once
#include "shell/SharedTypes.h"

namespace farm {

class BaseSceneManager;

// A caterpillar on a tomato bush, copied by the spawner. Tapped, it counts once, shrinks away
// (into the jar, where the scene manager shows it) and is gone.
class Caterpillar : public Component {
 public:
  static constexpr float CatchTime = 0.3f;

  Handle<BaseSceneManager> SceneManager;

  // Bound to the caterpillar's click list.
  void Catch();
  bool IsCaught() const { return _isCaught; }

  static void Describe(Schema<Caterpillar>& s);

 private:
  Routine Vanish();

  bool _isCaught = false;
};

}  // namespace farm
