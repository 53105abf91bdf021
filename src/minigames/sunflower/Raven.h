#pragma once
#include "shell/Reset.h"

namespace farm {

class BaseSceneManager;
class Move;

// A raven of the chasing stage: it flies in to its perch when shown (its Move); a tap counts it
// once, turns it round and sends it back the way it came, and it is gone two seconds later.
class Raven : public Reset {
 public:
  static constexpr float LeaveTime = 2;

  Handle<BaseSceneManager> SceneManager;
  Handle<farm::Move> MoveScript;

  // Bound to the raven's click list.
  void OnClick();
  void ResetToDefault() override;

  bool IsClick() const { return _isClick; }

  static void Describe(Schema<Raven>& s);

 private:
  Routine Leave();

  bool _isClick = false;
};

}  // namespace farm
