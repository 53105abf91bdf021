#pragma once
#include <string>
#include <vector>

#include "shell/Reset.h"

namespace platform {
class Animator;
class Collider2D;
}  // namespace platform

namespace farm {

class BaseSceneManager;
class Dropzone;
class Move;

// The cow's phases; the cow does not store one, it follows from the stage, the flags and the
// animation.
enum class CawState { Idle = 0, Eating = 1, OpenMouth = 2, Milking = 3, Tap = 4 };

// The cow of the milk game: it eats the hay dropped on its mouth (Stage1), is milked into each
// empty can put under it, two taps a can, each full can sliding to its place (Stage2), and walks
// away when the cans are carried (Stage3).
class Cow : public Reset {
 public:
  static constexpr float HayWait = 0.5f;
  static constexpr float EatRepeatDelay = 0.9f;
  static constexpr int EatRepeats = 4;
  static constexpr float MooDelay = 5;
  static constexpr float SqueezeWait = 2;
  static constexpr float CanSpeed = 5;
  static constexpr float CanArrival = 0.1f;
  static constexpr float ParticlesLifetime = 1;

  Handle<BaseSceneManager> SceneManager;
  Handle<platform::Animator> Animator;
  Handle<farm::Dropzone> HayDropzone;
  Handle<farm::Dropzone> CanDropzone;
  Handle<GameObject> Can;
  Handle<GameObject> CanHint;
  Handle<GameObject> SpawnParticles;
  Handle<GameObject> FullCanTemplate;
  Handle<GameObject> Milk;
  Handle<GameObject> Tap;
  Handle<platform::Collider2D> Collider2D;
  bool IsMilk = false;
  std::vector<Handle<platform::Transform>> FullCanPositions;
  Handle<farm::Move> Move;

  void OnLoaded() override;
  void OnEnable() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;
  void OnTriggerExit2D(platform::Collider2D& other) override;

  void OnStageChange(StageType stage);
  // Bound to the hay zone's drop list.
  void Eat();
  // Bound to the can zone's drop list.
  void ShowEmptyCan();
  // Bound to the tap target's click list.
  void OnClick();
  void Remove();
  void FillCan();
  void UpdateProgress();
  // Bound to the walk-away move's end: the cow goes, its full cans stay for the carrying.
  void OnMoveDone();
  void ResetToDefault() override;

  CawState State() const;
  int MilkingCount() const { return _milkingCount; }
  bool IsFillCan() const { return _isFillCan; }
  size_t FreePlaces() const { return _fullCanPositions.size(); }
  const std::vector<Handle<GameObject>>& FullCans() const { return _fullCans; }

  static void Describe(Schema<Cow>& s);

 private:
  enum class WatchAction { UpdateProgress, SqueezeEnd, MilkingEnd };

  Routine HayRoutine();
  Routine Watch(WatchAction action, std::string trigger, float delay);
  Routine MoveCan(Handle<GameObject> can);
  void OnMilkingEnd();
  void ShowCanZone(bool show);
  bool IsHay(const platform::Collider2D& other) const;

  std::vector<Handle<platform::Transform>> _fullCanPositions;
  bool _isFillCan = false;
  int _milkingCount = 0;
  StageType _currentStage = StageType::LevelEnd;
  std::vector<Handle<GameObject>> _fullCans;
};

}  // namespace farm
