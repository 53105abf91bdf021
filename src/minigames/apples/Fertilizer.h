#pragma once
#include "shell/SharedTypes.h"

namespace platform {
class Collider2D;
}

namespace farm {

class AnimationCurveBehaviour;
class BaseSceneManager;
class DragBehaviour;
class Move;

// The fertiliser bag the hand brings: dragged, it tilts; held over the tree's fertiliser spot it
// pours (the stream shows, its sound loops) until the fertiliser stage is done, then it rights
// itself and leaves. It is poured, never dropped: no drop zone takes it.
class Fertilizer : public Component {
 public:
  // The fertiliser stage's index in the stage list.
  static constexpr int FertilizerStage = 2;

  Handle<BaseSceneManager> SceneManager;
  Handle<farm::DragBehaviour> DragBehaviour;
  Handle<GameObject> Animation;
  Handle<farm::AnimationCurveBehaviour> AnimationCurveBehaviour;
  Handle<farm::Move> Move;

  void Awake() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;
  void OnTriggerExit2D(platform::Collider2D& other) override;

  // Bound to the drag's begin (true) and end (false) lists: the bag is tagged "Fertilizer" while
  // it is dragged, "FertilizerOff" otherwise.
  void Drag(bool isDrag);

  bool IsDrag() const { return _isDrag; }
  bool IsBlock() const { return _isBlock; }
  bool IsPouring() const;

  static void Describe(Schema<Fertilizer>& s);

 private:
  void OnBeginDrag();
  void OnEndDrag();
  Routine StageWatch();

  bool _isBlock = false;
  bool _isDrag = false;
  bool _isWatching = false;
};

}  // namespace farm
