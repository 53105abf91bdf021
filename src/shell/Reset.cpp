/*
 * Records an object's pose and restores it on request. CaptureMissing fills the unset fields from
 * the transform, and UpdateValues writes the fields back to it.
 */
#include "shell/Reset.h"

#include <cmath>

#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(Reset);

void Reset::Describe(Schema<Reset>& s) {
  s.Field("IsDisableOnReset", &Reset::IsDisableOnReset)
      .Field("IsUseLocalSpace", &Reset::IsUseLocalSpace)
      .Field("OnReset", &Reset::OnReset)
      .Field("Position", &Reset::Position)
      .Field("LocalPosition", &Reset::LocalPosition)
      .Field("Rotation", &Reset::Rotation)
      .Field("Scale", &Reset::Scale)
      .Field("Parent", &Reset::Parent)
      .Method("ResetToDefault", &Reset::ResetToDefault)
      .Method("UpdateTransform", &Reset::UpdateTransform)
      .Method("UpdateValues", &Reset::UpdateValues);
}

void Reset::CaptureMissing() {
  Transform& t = GetTransform();
  // One component stands for the whole field: NaN there means unset, and a value once captured or
  // given is kept by later calls.
  if (std::isnan(Position.x)) Position = t.Position();
  if (std::isnan(LocalPosition.x)) LocalPosition = t.LocalPosition();
  if (std::isnan(Rotation.w)) Rotation = t.Rotation();
  if (std::isnan(Scale.x)) Scale = t.LocalScale();
}

void Reset::OnLoaded() { CaptureMissing(); }

void Reset::Awake() { CaptureMissing(); }

void Reset::UpdateTransform() { CaptureMissing(); }

void Reset::UpdateValues() {
  Transform& t = GetTransform();
  // A local position is relative to the parent, so the parent is put back before LocalPosition is
  // applied.
  if (Transform* parent = Parent.Get()) {
    if (t.Parent() != parent) t.SetParent(parent, true);
  }
  if (IsUseLocalSpace) {
    t.SetLocalPosition(LocalPosition);
  } else {
    t.SetPosition(Position);
  }
  t.SetLocalScale(Scale);
  t.SetRotation(Rotation);
}

void Reset::ResetToDefault() {
  // Without this, a reset before OnLoaded or Awake would write NaN into the transform.
  CaptureMissing();
  UpdateValues();
  OnReset.Invoke();
  if (IsDisableOnReset) GetGameObject()->SetActive(false);
}

}  // namespace farm
