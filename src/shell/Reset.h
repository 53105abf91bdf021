#pragma once
#include <limits>

#include "shell/SharedTypes.h"

namespace farm {

// Remembers a design-time pose of its object (parent, position, rotation, scale) and puts the
// object back into it on ResetToDefault, then runs OnReset and may deactivate the object. Base of
// most mini-game objects. The pose is the object's placement in the scene file unless the file
// gives Position, LocalPosition, Rotation or Scale.
class Reset : public Component, public IResetable {
 public:
  bool IsDisableOnReset = false;
  bool IsUseLocalSpace = false;
  Event<> OnReset;
  Vector3 Position{Unset(), Unset(), Unset()};
  Vector3 LocalPosition{Unset(), Unset(), Unset()};
  Quaternion Rotation{Unset(), Unset(), Unset(), Unset()};
  Vector3 Scale{Unset(), Unset(), Unset()};
  // Optional: the remembered parent; when set, ResetToDefault puts the object back under it.
  Handle<platform::Transform> Parent;

  // The object's own transform.
  Transform& GetResetTransform() override { return GetTransform(); }
  void OnLoaded() override;
  void Awake() override;
  void ResetToDefault() override;
  void UpdateTransform();
  void UpdateValues();

  static void Describe(Schema<Reset>& s);

 private:
  static constexpr float Unset() { return std::numeric_limits<float>::quiet_NaN(); }
  void CaptureMissing();
};

}  // namespace farm
