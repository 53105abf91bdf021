#pragma once
#include <optional>
#include <vector>

#include "platform/anim/AnimationCurve.h"
#include "platform/core/PointerEventData.h"
#include "shell/Reset.h"

namespace farm {

class BaseSceneManager;
class Fish;
class FishList;
class FishRodBehaviour;
class MouseDownBehaviour;

// The boat over the pond: it releases the pond's fish one by one, takes the taps on the water
// to cast the rod, decides which fish is caught and sends each catch to the catch list.
class Boat : public Reset {
 public:
  static constexpr float MinReleaseTime = 0.5f;
  static constexpr float MaxReleaseTime = 1.0f;
  static constexpr float HangRotateTime = 0.5f;
  static constexpr float ToListTime = 1.0f;

  Handle<BaseSceneManager> SceneManager;
  // Every fish of the pond.
  std::vector<Handle<Fish>> FishList;
  // The catch list that receives caught fish.
  Handle<farm::FishList> FishBoard;
  Handle<FishRodBehaviour> FishRod;
  // The water the child taps.
  Handle<MouseDownBehaviour> RodButton;
  // A fish is on the hook or on its way to the list.
  bool IsFishCatch = false;

  // The rod is resting, no fish is caught and the basket has not come.
  bool IsClickEnabled() const;
  bool IsBasketStage() const { return _isBasketStage; }
  Fish* CatchedFish() const;
  // Fish waiting to be released.
  const std::vector<Handle<Fish>>& Pool() const { return _fishList; }

  void OnEnable() override;

  void OnClick(PointerEventData data);
  // A fish touched the hook.
  void CatchFish(Fish* fish);
  // The basket stage: no more casts, no more fish released, none caught.
  void OnBasketActivate();
  void AddFish(Fish* fish);
  void RemoveFish(Fish* fish);
  // Sends the caught fish to the catch list.
  void OnFishCatch();
  void ResetToDefault() override;

  static void Describe(Schema<Boat>& s);

 private:
  Routine EnableFish();
  Routine MoveToBoard(Handle<Fish> fish);
  Routine Rotate(Handle<platform::Transform> moved, Quaternion target, float duration);
  Routine AnimateMoveAndRotation(Handle<platform::Transform> moved,
                                 Handle<platform::Transform> target, float duration);
  float CurveAt(float elapsed, float duration) const;
  void FillPool();

  std::vector<Handle<Fish>> _fishList;
  std::optional<AnimationCurve> _rotationCurve;
  Handle<Fish> _catchedFish;
  bool _isBasketStage = false;
};

}  // namespace farm
