#pragma once
#include <vector>

#include "shell/SharedTypes.h"

namespace platform {
class Collider2D;
}

namespace farm {

class BaseSceneManager;
class Disolve;
class Reset;

// The smoker the hand brings. While it is switched on (its drag), each of its bees it touches
// gets a puff of smoke, turns round and flies back to where it came from, and counts once.
class HandSmoker : public Component {
 public:
  Handle<BaseSceneManager> SceneManager;
  std::vector<Handle<farm::Reset>> Bees;
  Handle<Disolve> Smoke;

  void Awake() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;

  void Activate() { _isActive = true; }
  void Deactivate() { _isActive = false; }
  bool IsActive() const { return _isActive; }
  // Bees not chased yet.
  int BeesLeft() const { return static_cast<int>(_bees.size()); }

  static void Describe(Schema<HandSmoker>& s);

 private:
  std::vector<Handle<farm::Reset>> _bees;
  bool _isActive = false;
};

}  // namespace farm
