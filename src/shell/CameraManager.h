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

}  // namespace farm
