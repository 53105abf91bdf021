#pragma once
#include <vector>

#include "minigames/fishing/FishType.h"
#include "shell/Reset.h"

namespace platform {
class BoxCollider2D;
class SpriteRenderer;
}  // namespace platform

namespace farm {

class BaseSceneManager;

// A slot of the board marked with a kind of fish.
struct FishItem {
  std::vector<Handle<platform::SpriteRenderer>> Sprites;
  // Optional: put back by Reset().
  Handle<farm::Reset> ResetScript;
  FishType Type = FishType::Red;
  Handle<platform::Transform> Transform;
  Handle<platform::BoxCollider2D> BoxCollider2D;
  bool IsActive = false;

  void Activate();
  void Reset();
  void SetAlfa(float value);
  static void Describe(Schema<FishItem>& s);
};

// The board that carries the catch list; the scene manager moves it in for the basket and out
// when every row is in. Its slots are optional.
class Board : public farm::Reset {
 public:
  Handle<BaseSceneManager> SceneManager;
  std::vector<FishItem> FishItems;

  // Marks the first slot of that kind and reports one step of progress.
  void Activate(FishType type);
  // Optional: the first slot of that kind; null when there is none.
  platform::Transform* GetItemPosition(FishType type);
  void ActivateColliders();
  // The board's pose only; the slots keep their state.
  void ResetToDefault() override;

  static void Describe(Schema<Board>& s);

 private:
  FishItem* Find(FishType type);
};

}  // namespace farm
