#pragma once
#include <functional>

#include "shell/SharedTypes.h"

namespace platform {
class Camera;
}

namespace farm {

// Puts the main camera at the scene position (title, mini-games) or the menu position (hub), at
// once or by a smooth move.
class CameraManager : public Component {
 public:
  using Action = std::function<void()>;

  float Speed = 10;
  Vector3 SceneCameraPosition{0, 0, -10};
  Vector3 MenuCameraPosition{0, 0, -10};

  void Start() override;

  // Stops running moves, then places the camera. The action is not run.
  void SetSceneCamera(Action action = {});
  // Places the camera; running moves go on. The action is not run.
  void SetMenuCamera(Action action = {});
  // Smooth move at Speed; `action` runs on arrival.
  void MoveCamera(const Vector3& position, Action action = {});
  void MoveToStart(Action action = {});

  static void Describe(Schema<CameraManager>& s);

 private:
  // Takes the main camera's transform if not taken yet; null without a main camera.
  platform::Transform* CameraTransform();
  Routine Move(Action action);
  void SetSceneCameraCall() { SetSceneCamera(); }
  void SetMenuCameraCall() { SetMenuCamera(); }
  void MoveToStartCall() { MoveToStart(); }
  void MoveCameraCall(Vector3 position) { MoveCamera(position); }

  Vector3 _movePosition{};
  Handle<platform::Camera> _camera;
  Handle<platform::Transform> _transform;
};

// On a mini-game's root: while it is active the main camera shows the design height above the
// bottom strip the banner may cover (setting screen.bannerStrip, in pixels of the 1080-pixel
// design height). The view grows by the strip and moves down by as much, so its top edge stays
// and the design bottom meets the strip's top: world positions stay as designed, everything
// between the design bottom and top is above the banner, and what lies below shows under it.
// The camera is put back when the object goes (its position only if nothing moved it since).
class PlayArea : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  // The strip's share of the screen height, from the setting (0 when unset).
  static float StripFraction();

  static void Describe(Schema<PlayArea>& s);

 private:
  Handle<platform::Camera> camera_;
  float size_ = 0;
  float lift_ = 0;
  float placedY_ = 0;
  bool applied_ = false;
};

}  // namespace farm
