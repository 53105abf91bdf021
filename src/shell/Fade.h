#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/render/SpriteRef.h"
#include "shell/SharedTypes.h"

namespace platform {
class ScreenOverlay;
}

namespace farm {

// The full-screen cover of every screen change. Each frame the opacity moves by FadeSpeed a
// second towards cover (+1) or clear (-1) and the texture is drawn over everything at that
// opacity. It starts covered and clearing.
class Fade : public Component {
 public:
  SpriteRef FadeTexture;
  float FadeSpeed = 0.8f;
  // Active while a fade runs, so that touches reach nothing.
  Handle<GameObject> RaycastBlock;

  // For the caller to start on its own component: darkens for 1 / FadeSpeed s, runs `action`,
  // clears for as long, runs `onDone`. A later fade restarts the opacity from 0; the blocker
  // stays until the last running fade has cleared.
  Routine BeginFade(std::function<void()> action, std::function<void()> onDone = {});
  // Set the direction; both return the length of one half.
  float BeginFade(int direction);
  float EndFade();

  float Alfa() const { return _alfa; }
  int FadeDirection() const { return _fadeDirection; }

  void Awake() override;
  void Update() override;

  static void Describe(Schema<Fade>& s);

 private:
  friend Routine RunFade(Handle<Fade>, std::function<void()>, std::function<void()>);
  // A fade begins: blocker on, opacity 0, darkening. The token lives as long as the fade.
  std::shared_ptr<int> Enter();
  // A fade ends: the blocker goes off unless another fade still runs.
  void Leave(std::shared_ptr<int>& token);
  void Draw();

  int _drawDepth = -1000;
  float _alfa = 1;
  int _fadeDirection = -1;
  Handle<platform::ScreenOverlay> overlay_;
  std::vector<std::weak_ptr<int>> running_;
};

}  // namespace farm
