#pragma once
#include "shell/SharedTypes.h"

namespace farm {

class BaseSceneManager;
class Move;
class Reset;

// A ladybird on the apple tree. It flies in when it is shown (its mover, on activation); tapped,
// it counts once, turns round and flies back where it came from, and is gone two seconds later.
// Its mover never holds the input block, so a finger lifted while ladybirds fly still ends the
// drag it was making.
class LadyBird : public Component {
 public:
  static constexpr float VanishTime = 2;

  Handle<BaseSceneManager> SceneManager;
  Handle<farm::Reset> Reset;
  Handle<farm::Move> MoveScript;

  void Awake() override;

  // Bound to the ladybird's click list.
  void Return();

  bool IsClick() const { return _isClick; }

  static void Describe(Schema<LadyBird>& s);

 private:
  Routine Vanish();

  Handle<platform::Transform> _transform;
  bool _isClick = false;
};

}  // namespace farm
