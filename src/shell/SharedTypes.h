#pragma once
#include "shell/Common.h"

namespace farm {

// A stage's value is its index in the scene manager's stage list.
enum class StageType { LevelEnd = -1, Stage1 = 0, Stage2, Stage3, Stage4, Stage5, Stage6, Stage7 };

enum class SoundType { UI = 0, Background = 1, Random = 2, Farm = 3 };

// Kind of a draggable item and of a drop zone. A zone of type Any accepts every item except
// Ignore items; other zones accept only their own type.
enum class DropzoneType {
  Any = 0,
  Hole = 1,
  Seed = 2,
  Basket = 3,
  Smoker = 4,
  EmptyCan = 5,
  Destroy = 6,
  Ignore = 7
};

// The shared easing curves held by the curves holder.
enum class CurveType { BusketMove = 0, Rotation = 1, Move = 2, FishRod = 3 };

// What a curve animation drives.
enum class AnimationCurveType { Position = 0, Rotation = 1, Scale = 2, RectPosition = 3 };

// Fate of an item the hand takes back.
enum class ReturnHandItemType { Destroy = 0, Disable = 1, Ignore = 2 };

enum class ShopItemType {
  Carrot = 0,
  Apple = 1,
  Hay = 2,
  Fish = 3,
  Honey = 4,
  Sunflower = 5,
  Tomatoes = 6,
  Milk = 7,
  Eggs = 8,
  Wool = 9,
  Coin = 10,
  Fence = 11,
  FarmHay = 12,
  House = 13,
  Road = 14,
  Background = 15
};

// Decoration slots; their names are preference keys.
enum class FarmItemType { Background = 0, Fence = 1, Road = 2, Hay = 3, House = 4 };

// The hub character's walks.
enum class CharacterMove { Start = 0, NextLevel = 1, StartLevel = 2, End = 3 };

std::string StageName(StageType stage);
std::string ShopItemName(ShopItemType type);
std::string FarmItemName(FarmItemType type);

// Stage-change listener of a scene manager.
class IStageChange {
 public:
  virtual ~IStageChange() = default;
  virtual void OnStageChange(StageType stage) = 0;
};

// Progress listener: the stage index and the stage's progress after the step.
class IUpdateProgress {
 public:
  virtual ~IUpdateProgress() = default;
  virtual void OnUpdateProgress(int currentStage, int progress) = 0;
};

// Something a scene manager resets whenever its mini-game is shown or hidden.
class IResetable {
 public:
  virtual ~IResetable() = default;
  virtual void ResetToDefault() = 0;
  virtual Transform& GetResetTransform() = 0;
};

}  // namespace farm
