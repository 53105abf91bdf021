/*
 * Keeps local placements and derives world values from them through the parent chain. Local
 * setters store a value and call MarkDirty, which flags the subtree; LocalToWorld rebuilds the
 * cached matrix at the next read, ancestors first. World setters convert into the parent's space
 * and end in the local setters. The hierarchy belongs to the game objects, to which the parent and
 * child methods delegate.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"

namespace platform {

// The columns are the scaled, then rotated axes, with the translation last. With t = (5, 0, 0),
// s.x = 2 and no rotation, the point (1, 0, 0) goes to 2 + 5 = 7 on x.
Matrix34 Matrix34::TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
  Vector3 cx = r * Vector3{s.x, 0, 0};
  Vector3 cy = r * Vector3{0, s.y, 0};
  Vector3 cz = r * Vector3{0, 0, s.z};
  Matrix34 out;
  out.m = {cx.x, cy.x, cz.x, t.x, cx.y, cy.y, cz.y, t.y, cx.z, cy.z, cz.z, t.z};
  return out;
}

Matrix34 Matrix34::operator*(const Matrix34& o) const {
  Matrix34 r;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      float v = m[row * 4 + 0] * o.m[0 * 4 + col] + m[row * 4 + 1] * o.m[1 * 4 + col] +
                m[row * 4 + 2] * o.m[2 * 4 + col];
      // The unstored fourth row is 0 0 0 1, so this matrix's translation enters the last column
      // only.
      if (col == 3) v += m[row * 4 + 3];
      r.m[row * 4 + col] = v;
    }
  }
  return r;
}

Vector3 Matrix34::MultiplyPoint(const Vector3& p) const {
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// Leaves out the translation column: directions turn and scale but do not shift.
Vector3 Matrix34::MultiplyVector(const Vector3& v) const {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
          m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

Matrix34 Matrix34::Inverse() const {
  float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
  // Cofactors of the first row, B with its sign included. They give the determinant and, divided
  // by it, the first column of the inverse.
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  Matrix34 r;
  // The determinant is a volume, so small scales on three axes multiply: 0.001 on each gives 1e-9
  // and still inverts, 0.00001 on each gives 1e-15 and does not.
  if (std::fabs(det) < 1e-12f) {
    // Degenerate (a zero scale): the best we can do is undo the translation.
    r.m = {1, 0, 0, -m[3], 0, 1, 0, -m[7], 0, 0, 1, -m[11]};
    return r;
  }
  float inv = 1.0f / det;
  float r00 = A * inv, r01 = -(b * i - c * h) * inv, r02 = (b * f - c * e) * inv;
  float r10 = B * inv, r11 = (a * i - c * g) * inv, r12 = -(a * f - c * d) * inv;
  float r20 = C * inv, r21 = -(a * h - b * g) * inv, r22 = (a * e - b * d) * inv;
  float tx = m[3], ty = m[7], tz = m[11];
  // The last column is minus the inverted 3x3 part times the translation, so that the old origin's
  // image maps back to zero.
  r.m = {r00, r01, r02, -(r00 * tx + r01 * ty + r02 * tz),
         r10, r11, r12, -(r10 * tx + r11 * ty + r12 * tz),
         r20, r21, r22, -(r20 * tx + r21 * ty + r22 * tz)};
  return r;
}

namespace {
// The rotation whose matrix has the orthonormal, right-handed columns x, y, z.
Quaternion FromAxes(const Vector3& x, const Vector3& y, const Vector3& z) {
  float r00 = x.x, r01 = y.x, r02 = z.x;
  float r10 = x.y, r11 = y.y, r12 = z.y;
  float r20 = x.z, r21 = y.z, r22 = z.z;
  float trace = r00 + r11 + r22;
  Quaternion q;
  // Each branch divides by four times a quaternion component that is well away from zero. A half
  // turn about z has trace -1 and w = 0, so it must not divide by w: the last branch gets s = 4
  // and z = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(r21 - r12) / s, (r02 - r20) / s, (r10 - r01) / s, 0.25f * s};
  } else if (r00 > r11 && r00 > r22) {
    float s = std::sqrt(1.0f + r00 - r11 - r22) * 2.0f;
    q = {0.25f * s, (r01 + r10) / s, (r02 + r20) / s, (r21 - r12) / s};
  } else if (r11 > r22) {
    float s = std::sqrt(1.0f + r11 - r00 - r22) * 2.0f;
    q = {(r01 + r10) / s, 0.25f * s, (r12 + r21) / s, (r02 - r20) / s};
  } else {
    float s = std::sqrt(1.0f + r22 - r00 - r11) * 2.0f;
    q = {(r02 + r20) / s, (r12 + r21) / s, 0.25f * s, (r10 - r01) / s};
  }
  return q.Normalized();
}
}  // namespace

void Transform::SetLocalFromWorld(const Matrix34& world, const Vector3& mirrorHint) {
  Transform* p = Parent();
  // World is parent times local, so the parent's inverse on the left leaves the local matrix.
  Matrix34 local = p ? p->LocalToWorld().Inverse() * world : world;
  const auto& m = local.m;
  Vector3 axes[3] = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}, {m[2], m[6], m[10]}};
  float s[3] = {axes[0].Magnitude(), axes[1].Magnitude(), axes[2].Magnitude()};
  localPosition_ = {m[3], m[7], m[11]};
  if (s[0] < 1e-8f || s[1] < 1e-8f || s[2] < 1e-8f) {
    // A zero scale has no rotation to recover: keep the local rotation and scale.
    MarkDirty();
    return;
  }
  // A negative triple product means the axes are mirrored, which no rotation can express. One
  // scale takes the minus sign: a hint of (1, -1, 1) picks y, and a hint without a negative picks
  // x.
  if (Vector3::Dot(axes[0], Vector3::Cross(axes[1], axes[2])) < 0) {
    int axis = mirrorHint.x < 0 ? 0 : mirrorHint.y < 0 ? 1 : mirrorHint.z < 0 ? 2 : 0;
    s[axis] = -s[axis];
  }
  // Dividing by the signed scale also flips the mirrored axis, which makes the basis right-handed
  // as FromAxes requires.
  Vector3 x = axes[0] / s[0];
  Vector3 y = axes[1] / s[1];
  // Nearest rotation when a shear is left over.
  y = (y - x * Vector3::Dot(x, y)).Normalized();
  // Built from x and y rather than from axes[2], so the three are orthonormal even after a shear.
  Vector3 z = Vector3::Cross(x, y);
  localRotation_ = FromAxes(x, y, z);
  localScale_ = {s[0], s[1], s[2]};
  MarkDirty();
}

void Transform::MarkDirty() {
  // Goes up even when the matrix is already dirty, so code that compares versions sees each change
  // between two reads.
  ++version_;
  if (dirty_) {
    // Descendants of a dirty transform are dirty already; still bump their versions.
    for (auto& c : Owner().children_) c->transform_->MarkDirty();
    return;
  }
  dirty_ = true;
  for (auto& c : Owner().children_) c->transform_->MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& r) {
  localRotation_ = r.Normalized();
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

const Matrix34& Transform::LocalToWorld() const {
  if (dirty_) {
    Matrix34 local = Matrix34::TRS(localPosition_, localRotation_, localScale_);
    Transform* p = Parent();
    // Asking the parent for its matrix cleans it first, so a transform turns clean only after its
    // ancestors.
    world_ = p ? p->LocalToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vector3 Transform::Position() const {
  const Matrix34& w = LocalToWorld();
  return {w.m[3], w.m[7], w.m[11]};
}

// Multiplies quaternions instead of taking the world matrix apart, so scale and mirroring do not
// disturb the result.
Quaternion Transform::Rotation() const {
  Transform* p = Parent();
  return p ? (p->Rotation() * localRotation_).Normalized() : localRotation_;
}

// Multiplies axis by axis and ignores rotations: a parent of (2, 1, 1) and a child of (3, 1, 1)
// give (6, 1, 1).
Vector3 Transform::LossyScale() const {
  Transform* p = Parent();
  return p ? Vector3::Scale(p->LossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(const Vector3& p) {
  Transform* parent = Parent();
  SetLocalPosition(parent ? parent->WorldToLocal().MultiplyPoint(p) : p);
}

// The parent's inverse cancels its share: under a parent turned 90 degrees about z, a world
// rotation of the same 90 degrees gives a local rotation of none.
void Transform::SetRotation(const Quaternion& r) {
  Transform* parent = Parent();
  SetLocalRotation(parent ? parent->Rotation().Inverse() * r : r);
}

void Transform::Translate(const Vector3& delta, bool selfSpace) {
  SetPosition(Position() + (selfSpace ? Rotation() * delta : delta));
}

// The new turn is multiplied on the right, so it goes around the object's own axes, not the
// parent's.
void Transform::Rotate(const Vector3& eulerDegrees) {
  SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees));
}

Transform* Transform::Parent() const {
  GameObject* p = Owner().Parent();
  return p ? &p->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPlacement) {
  Owner().SetParent(parent ? parent->GetGameObject() : nullptr, keepWorldPlacement);
}

size_t Transform::ChildCount() const { return Owner().Children().size(); }

Transform* Transform::GetChild(size_t index) const {
  GameObject* c = Owner().Child(index);
  return c ? &c->GetTransform() : nullptr;
}

Transform* Transform::Find(std::string_view relativePath) const {
  GameObject* g = Owner().Find(relativePath);
  return g ? &g->GetTransform() : nullptr;
}

int Transform::SiblingIndex() const { return Owner().SiblingIndex(); }
void Transform::SetSiblingIndex(int index) { Owner().SetSiblingIndex(index); }

}  // namespace platform
