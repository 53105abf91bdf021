#pragma once
#include <optional>
#include <vector>

#include "shell/GameManager.h"
#include "shell/Reset.h"

namespace farm {

class DragBehaviour;
class SunfloweSceneManager;

// The tractor of the sowing stage: it drives from stop to stop with the seed bags on board
// (input blocked on the way), opens a hole at every stop but the fourth, where it turns, and
// drives on when a hole has its seeds; after the last stop it has left.
class Tractor : public Reset {
 public:
  static constexpr float Speed = 1;
  static constexpr float Arrival = 0.01f;
  // The stop where the tractor turns instead of opening a hole.
  static constexpr int TurnStop = 4;

  Handle<SunfloweSceneManager> SceneManager;
  std::vector<Vector3> MovePositions;
  std::vector<Handle<DragBehaviour>> SeedsList;

  // What arriving at stop `index` (1-based count of stops reached) does.
  enum class StopAction { OpenHole, Turn, Leave };
  static StopAction ActionAt(int index, int stops);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void StartMove();
  void OnMoveDone();
  // Bound to each hole's drop event with that hole's marker.
  void OnSeedDrop(GameObject* seed);
  void ResetToDefault() override;

  int MoveIndex() const { return _moveIndex; }
  bool IsDriving() const { return _drive.has_value(); }

  static void Describe(Schema<Tractor>& s);

 private:
  Routine Drive(Vector3 target);
  void SetSeedsEnabled(bool enabled);
  // Puts every bag back on its place on the tractor.
  void ReturnSeeds();

  int _moveIndex = 0;
  Handle<platform::Transform> _transform;
  // Held for the whole drive, so no other release of the block (a bag's glide) frees input.
  std::optional<GameManager::InputHold> _drive;
};

}  // namespace farm
