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
  // clears for as long, runs `onDone`. Fades may overlap: the overlay darkens while any of them
  // darkens (a later one goes on from the opacity it finds, never from clear) and clears once
  // all are clearing; the blocker stays until the last one ends. A fade whose routine is stopped
  // ends there (without its `onDone`): when no other runs, the overlay clears and the blocker
  // goes.
  Routine BeginFade(std::function<void()> action, std::function<void()> onDone = {});
  // Set the direction; both return the length of one half.
  float BeginFade(int direction);
  float EndFade();

  // Fades running now.
  int Running() const;
  float Alfa() const { return _alfa; }
  int FadeDirection() const { return _fadeDirection; }

  void Awake() override;
  void Update() override;

  static void Describe(Schema<Fade>& s);

 private:
  struct Run;
  friend Routine RunFade(Handle<Fade>, std::function<void()>, std::function<void()>);
  // A fade begins: blocker on, darkening from the present opacity. The run lives as long as the
  // fade's routine.
  std::shared_ptr<Run> Enter();
  // The overlay's direction and the blocker from the fades still running.
  void Refresh();
  void Draw();

  int _drawDepth = -1000;
  float _alfa = 1;
  int _fadeDirection = -1;
  Handle<platform::ScreenOverlay> overlay_;
  std::vector<std::weak_ptr<Run>> running_;
};

}  // namespace farm
