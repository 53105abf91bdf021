#pragma once
#include <vector>

#include "platform/render/SpriteRef.h"
#include "shell/Reset.h"

namespace platform {
class SpriteRenderer;
}

namespace farm {

class BaseSceneManager;
class Disolve;
class Move;

// A smoker standing on its own: once dropped in place, each tap puffs at the next bee of its
// list, which flies back; when no bee is left it leaves.
class Smoker : public Reset {
 public:
  static constexpr float PuffTime = 0.5f;
  static constexpr float RestTime = 1;
  static constexpr float FadeTime = 1.5f;

  Handle<BaseSceneManager> SceneManager;
  std::vector<Handle<farm::Reset>> BeeList;
  Handle<Disolve> Smoke;
  Handle<Move> MoveScript;
  Handle<platform::SpriteRenderer> SmokerSpriteRenderer;
  SpriteRef SmokerSprite;
  SpriteRef SmokerActiveSprite;

  void OnDrop();
  void OnClick();
  void ResetToDefault() override;

  bool IsSmoke() const { return _isSmoke; }
  bool IsDrop() const { return _isDrop; }
  int BeesLeft() const { return static_cast<int>(_beeList.size()); }

  static void Describe(Schema<Smoker>& s);

 private:
  Routine Puff();

  std::vector<Handle<farm::Reset>> _beeList;
  bool _isSmoke = false;
  bool _isDrop = false;
};

}  // namespace farm
