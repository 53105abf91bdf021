#pragma once
#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

// Affine 3D matrix (row-major 3x4).
struct Matrix34 {
  std::array<float, 12> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  static Matrix34 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
  Matrix34 operator*(const Matrix34& o) const;
  Vector3 MultiplyPoint(const Vector3& p) const;
  Vector3 MultiplyVector(const Vector3& v) const;
  Matrix34 Inverse() const;
};

// Placement of a game object: local position, rotation and scale; world values derived on demand
// and cached. Every game object has exactly one, as its first component.
class Transform : public Component {
 public:
  Vector3 LocalPosition() const { return localPosition_; }
  Quaternion LocalRotation() const { return localRotation_; }
  Vector3 LocalScale() const { return localScale_; }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& r);
  void SetLocalScale(const Vector3& s);
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 Position() const;
  Quaternion Rotation() const;
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  // World scale as far as a scale can describe it (exact without rotated non-uniform parents).
  Vector3 LossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& r);
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }

  // Moves along the object's own axes (rotation only, not scale) or the world axes.
  void Translate(const Vector3& delta, bool selfSpace = true);
  void Rotate(const Vector3& eulerDegrees);

  const Matrix34& LocalToWorld() const;
  Matrix34 WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vector3 TransformPoint(const Vector3& p) const { return LocalToWorld().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(const Vector3& p) const { return WorldToLocal().MultiplyPoint(p); }

  // Hierarchy (delegates to the game object).
  Transform* Parent() const;
  void SetParent(Transform* parent, bool keepWorldPlacement = true);
  size_t ChildCount() const;
  Transform* GetChild(size_t index) const;
  Transform* Find(std::string_view relativePath) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);

  uint64_t Version() const { return version_; }

 private:
  friend class GameObject;
  friend class Scene;
  void MarkDirty();
  // Local values that put the object at `world` under its current parent: exact unless the
  // parent's non-uniform scale would need a shear. `mirrorHint` says which axis keeps a mirroring.
  void SetLocalFromWorld(const Matrix34& world, const Vector3& mirrorHint);

  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  mutable Matrix34 world_{};
  mutable bool dirty_ = true;
  uint64_t version_ = 0;  // bumps on every change of the world matrix
};

}  // namespace platform
