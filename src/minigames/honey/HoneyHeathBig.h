#pragma once
#include "shell/Reset.h"

namespace platform {
class Animator;
}

namespace farm {

class BaseSceneManager;

// The close-up of the extractor's tap: an empty jar arrives, a tap fills it, the full jar
// leaves and the next empty one arrives, until MaxJarCount jars are filled.
class HoneyHeathBig : public Reset {
 public:
  static constexpr float JarSoundDelay = 1.2f;
  static constexpr float FlowTime = 1;
  static constexpr float CloseTime = 1.5f;
  static constexpr float LeaveTime = 1;

  Handle<BaseSceneManager> SceneManager;
  Handle<platform::Animator> Animator;
  Handle<GameObject> FullJar;
  Handle<platform::Transform> TrashHolder;
  Vector3 CanPosition{};
  Handle<GameObject> Jar;
  Handle<farm::Reset> EmptyJar;
  int MaxJarCount = 3;

  void OnEnable() override;
  // Bound to the end of the empty jar's arrival.
  void OnJarMoveEnd();
  // Bound to the tap on the close-up.
  void OnClick();
  void ResetToDefault() override;

  bool IsFill() const { return _isFill; }
  bool IsJar() const { return _isJar; }
  int CurrentJarIndex() const { return _currentJarIndex; }

  static void Describe(Schema<HoneyHeathBig>& s);

 private:
  Routine FillRoutine();
  Routine NextJar();
  // Back to its place and out of sight, so that showing it again brings it in again.
  void PutEmptyJarAway();

  bool _isFill = false;
  int _currentJarIndex = 0;
  bool _isJar = false;
};

}  // namespace farm
