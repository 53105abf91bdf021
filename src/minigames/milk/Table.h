#pragma once
#include <vector>

#include "platform/anim/AnimationCurve.h"
#include "shell/Reset.h"

namespace platform {
class Animator;
}  // namespace platform

namespace farm {

class BaseSceneManager;
class Dropzone;

// The bottling table of the milk game (Stage4): each can dropped on the empty bottle fills it;
// the full bottle slides to its place and a new empty one stands ready; after the third bottle
// the table's basket moves aside and shrinks, the stage's last step.
class Table : public Reset, public IUpdateProgress {
 public:
  static constexpr float WatchStep = 0.5f;
  static constexpr float BottleDrop = 0.007f;
  static constexpr float Arrival = 0.1f;
  static constexpr float BasketDuration = 0.5f;
  static constexpr int BottlesBeforeBasket = 3;
  static Vector3 BasketEndPosition() { return {0.641f, -0.04f, 0.152f}; }
  static Vector3 BasketEndScale() { return {0.7f, 0.7f, 1}; }

  Handle<BaseSceneManager> SceneManager;
  Handle<farm::Dropzone> EmptyBottle;
  Handle<GameObject> FullBottleTemplate;
  std::vector<Handle<farm::Reset>> TableCans;
  std::vector<Handle<platform::Transform>> FullBottlePositions;
  Handle<platform::Animator> BottleAnimator;
  float BouttleSpeed = 3;
  Handle<platform::Transform> Basket;
  // Fired when a full bottle has reached its place (the scene reports the stage's steps here).
  Event<> OnBottlePlaced;

  // The curve's value at journey / duration, clamped to [0, 1].
  static float GetCurvePercent(float journey, float duration, const AnimationCurve& curve);

  void OnLoaded() override;
  void OnEnable() override;

  // Bound to the empty bottle zone's drop list.
  void FillBottle();
  // Unblocks input, then one step of progress (bound to OnBottlePlaced).
  void UpdateProgress();
  void OnUpdateProgress(int currentStage, int progress) override;
  void ResetToDefault() override;

  size_t FreePlaces() const { return _fullBottlePositions.size(); }
  const std::vector<Handle<GameObject>>& FullBottles() const { return _fullBottles; }

  static void Describe(Schema<Table>& s);

 private:
  Routine Watch(float delay);
  void OnFillEnd();
  Routine MoveCan(Handle<GameObject> bottle);
  Routine MoveCanToPosition(Handle<GameObject> bottle, Handle<platform::Transform> place);
  void ResetBottle(bool isActive);
  Routine MoveBasket();

  std::vector<Handle<platform::Transform>> _fullBottlePositions;
  std::vector<Handle<GameObject>> _fullBottles;
};

}  // namespace farm
