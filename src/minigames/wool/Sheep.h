#pragma once
#include <vector>

#include "shell/Reset.h"

namespace platform {
class Animator;
}

namespace farm {

class BaseSceneManager;
class Disolve;
class Move;
class SheepWool;

// A sheep to shear: it walks in when activated, stands while its wool patches are cut, and
// walks off to the left on Remove. Its movers never hold the input block (the clipper's leaving
// does, for the whole change of sheep).
class Sheep : public Reset {
 public:
  static Vector3 ExitPosition() { return {-3, -0.5F, -1}; }

  Handle<BaseSceneManager> SceneManager;
  std::vector<Handle<SheepWool>> SheepWools;
  Handle<farm::Move> MoveScript;
  Handle<platform::Animator> Animator;
  // Ground piles this sheep's reset prepares to appear.
  std::vector<Handle<Disolve>> GroundWools;
  // When it has walked in and stands (the first sheep brings the clipper with it).
  Event<> OnArrived;

  bool IsLeaving() const { return _isLeaving; }
  bool HasArrived() const { return _hasArrived; }

  void Awake() override;
  void OnEnable() override;

  // Walks off to ExitPosition at once, with its "SheepMove" on effect channel 4.
  void Remove();
  // One unit of progress for the scene manager.
  void UpdateProgress();
  void ResetToDefault() override;

  static void Describe(Schema<Sheep>& s);

 private:
  void OnMoveDone();

  bool _isLeaving = false;
  bool _hasArrived = false;
};

}  // namespace farm
