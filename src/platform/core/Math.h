/*
 * Provides value types for 2D and 3D geometry, rotations and colours, with scalar helpers beside
 * them. Arithmetic returns new values; only += and -= change a vector in place. Rotations build on
 * the vectors: an axis and angle become a quaternion, quaternions multiply into combined turns,
 * and the product is applied to a vector. Callers pass and receive angles in degrees, and radians
 * appear only around the trigonometric calls. Several functions test for near-zero lengths before
 * dividing, but the plain division operators don't check their divisor.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <ostream>

namespace platform {

constexpr float Pi = 3.14159265358979323846f;
constexpr float Deg2Rad = Pi / 180.0f;
constexpr float Rad2Deg = 180.0f / Pi;

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  // Exact comparison of each component, with no tolerance, so results of different calculations
  // may differ by rounding.
  constexpr bool operator==(const Vector2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
  Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
  constexpr bool operator==(const Vector3&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  // The result has length 1, or is the zero vector when the input is 1e-5 long or shorter, so
  // callers must allow for a zero direction.
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
  }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
  static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  // Unclamped.
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  // Steps at most maxDelta along the straight line and never overshoots: from x = 0 to x = 10 with
  // maxDelta 3 gives 3, while from x = 8 the remaining 2 is within reach and the target itself is
  // returned. A negative maxDelta moves away from the target.
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 d = target - current;
    float dist = d.Magnitude();
    // The second test matters for a negative maxDelta, where coinciding points would otherwise
    // divide by zero.
    if (dist <= maxDelta || dist < 1e-7f) return target;
    return current + d / dist * maxDelta;
  }
  // Angle between two vectors in degrees, 0..180.
  static float Angle(const Vector3& a, const Vector3& b) {
    // Multiplying the squared lengths first needs one square root instead of two.
    float denom = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
    float c = std::clamp(Dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * Rad2Deg;
  }
  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
};

inline std::ostream& operator<<(std::ostream& o, const Vector3& v) {
  return o << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& o, const Vector2& v) {
  return o << "(" << v.x << ", " << v.y << ")";
}

struct Quaternion {
  // The defaults form the identity rotation, which Identity() and the near-zero fallbacks below
  // rely on.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion Identity() { return {}; }
  constexpr bool operator==(const Quaternion&) const = default;

  // Order matters: in a * b the right operand's rotation acts first, which is why Euler lists its
  // factors in y, x, z order.
  Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Expects a unit quaternion and needs just two cross products. For 90 degrees about z, u is (0,
  // 0, 0.707) and w is 0.707; v = (1, 0, 0) gives t = (0, 1.414, 0), and the sum is (0, 1, 0).
  Vector3 operator*(const Vector3& v) const {
    // v' = q v q^-1
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  // Dividing the conjugate by the squared length also inverts quaternions that aren't unit length.
  // Near zero it falls back to identity.
  Quaternion Inverse() const {
    float n = x * x + y * y + z * z + w * w;
    if (n < 1e-12f) return {};
    return {-x / n, -y / n, -z / n, w / n};
  }
  Quaternion Normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return {};
    return {x / n, y / n, z / n, w / n};
  }
  static float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // The axis may have any length above 1e-5, since it is normalized here. The half angle is used
  // because applying a quaternion to a vector brings it in twice.
  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    axis = axis.Normalized();
    float h = degrees * Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
  }
  // Degrees, applied z then x then y (the usual game-engine convention).
  static Quaternion Euler(float ex, float ey, float ez) {
    return AngleAxis(ey, {0, 1, 0}) * AngleAxis(ex, {1, 0, 0}) * AngleAxis(ez, {0, 0, 1});
  }
  static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
  Vector3 EulerAngles() const;
  // Unclamped spherical interpolation along the shortest arc.
  static Quaternion SlerpUnclamped(const Quaternion& a, Quaternion b, float t);
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
  }
  static Quaternion LerpUnclamped(const Quaternion& a, Quaternion b, float t);
  // The dot product is the cosine of half the angle, hence the doubling: identity against a 90
  // degree turn gives 0.707, then 45, then 90. A quaternion and its negation are the same
  // rotation, so fabs keeps the result within 0..180.
  static float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return std::acos(d) * 2.0f * Rad2Deg;
  }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  // Unclamped, alpha included, so t outside 0..1 can push channels beyond the two colours.
  static Color Lerp(const Color& p, const Color& q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
            p.a + (q.a - p.a) * t};
  }
};

namespace Mathf {
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Clamps t, unlike Vector3::Lerp: Lerp(0, 10, 1.5) is 10, while LerpUnclamped gives 15.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
// Round half to even.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// The tolerance is relative for large values, about 0.001 at 1000, with a floor of 8e-6 that takes
// over once both magnitudes are 8 or less.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
}  // namespace Mathf

}  // namespace platform
