#pragma once
#include "toolkit/MoveUtils.h"

namespace farm {

// Moves its object in a straight line at Speed to MovePosition (or to the marker
// MoveTransformPositiom), after Delay, holding the input block on the way when IsBlockInput, and
// fires OnMoveDone on arrival.
class Move : public Component {
 public:
  float Speed = 1;
  float Delay = 0;
  Event<> OnMoveDone;
  bool IsUseSceenDifference = false;
  bool IsMoveOnEnable = false;
  bool IsMoveByTransform = false;
  bool IsBlockInput = true;
  int DestroyOnProgress = 0;
  Vector3 MovePosition{};
  // Optional unless IsMoveByTransform: the destination marker (a move without it faults).
  Handle<platform::Transform> MoveTransformPositiom;
  float Precision = 1000;
  // The moved transform, taken when the object wakes.
  Handle<platform::Transform> Transform;
  farm::MoveUtils MoveUtils;

  void Awake() override;
  void OnEnable() override;

  // To the marker or MovePosition; moves already running go on.
  void StartMove();
  // Stops every routine of this component, then moves to `position` (only while active). Event
  // lists call it as "StartMoveTo".
  void StartMove(Vector3 position);
  void SetPosition(Vector3 position);
  void SetTransformPosition(platform::Transform* marker);
  void UpdateProgress();
  void StopMove();

  int Progress() const { return _progress; }

  static void Describe(Schema<Move>& s);

 private:
  Routine DelayedMove(Vector3 destination);
  platform::Transform& Moved();

  int _progress = 0;
};

}  // namespace farm
