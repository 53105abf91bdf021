#pragma once
#include "shell/Common.h"

namespace platform {
class SpriteRenderer;
}  // namespace platform

namespace farm {

class DragBehaviour;
class EggsSceneManager;

// A worm that springs up for the hens: it wriggles to and fro around where it came up, with its
// sound every two seconds, until the child drags it to a hen. Before the first worm is eaten it
// shows its arrow.
class Worm : public Component {
 public:
  static constexpr float WriggleSpeed = 0.1f;
  static constexpr float SoundInterval = 2;

  // Optional: the manager whose first-time hint shows the arrow; empty means no arrow.
  Handle<farm::EggsSceneManager> EggsSceneManager;
  // Optional: the worm's hint arrow ("drag me"); empty means none.
  Handle<GameObject> Arrow;
  // Width of the wriggling range, centred on where the worm came up.
  float MoveRange = 0.4f;

  void Start() override;

  // Starts wriggling (with its sound) while the worm is active.
  void StartMove();

  float MaxLeft() const { return _maxLeft; }
  float MaxRight() const { return _maxRight; }
  Vector3 MoveDirection() const { return _moveDirection; }

  static void Describe(Schema<Worm>& s);

 private:
  Routine Wriggle();
  Routine WriggleSound();
  void OnBeginDrag();
  void OnEndDrag();
  void ShowArrow();
  void HideArrow();

  Handle<platform::Transform> _transform;
  Vector3 _moveDirection{-1, 0, 0};
  Handle<platform::SpriteRenderer> _spriteRenderer;
  Handle<DragBehaviour> _dragBehaviour;
  float _maxRight = 0;
  float _maxLeft = 0;
};

}  // namespace farm
