#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/SchemaFwd.h"

namespace platform {

// One key of a curve: the value at `Time` and the slopes arriving at it and leaving it.
struct Keyframe {
  float Time = 0;
  float Value = 0;
  float InTangent = 0;
  float OutTangent = 0;
};

// A float function of time made of cubic Hermite segments between keys. Outside the key range the
// input is clamped to the first or last key; the output is never clamped, so a curve may
// overshoot.
class AnimationCurve {
 public:
  // A straight line from (0, 0) to (1, 1).
  AnimationCurve();
  // Keys are sorted by time; keys with the same time keep the last one.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float value);

  // 0 for a curve without keys.
  float Evaluate(float t) const;

  const std::vector<Keyframe>& Keys() const { return keys_; }
  bool Empty() const { return keys_.empty(); }
  float StartTime() const { return keys_.empty() ? 0 : keys_.front().Time; }
  float EndTime() const { return keys_.empty() ? 0 : keys_.back().Time; }

  bool operator==(const AnimationCurve&) const;

 private:
  std::vector<Keyframe> keys_;
};

// Reads a curve written as a list of keys ([[t, v, in, out], ...]; a key [t, v] takes the slopes of
// the straight lines to its neighbours), as {"keys": [...]}, or as one number (a constant).
// Key times must increase. Reports problems through `ctx` and returns false.
bool ParseCurve(const json& j, AnimationCurve& out, const LoadContext& ctx, const std::string& ptr);
json DumpCurve(const AnimationCurve& curve);

template <>
struct FieldTraits<AnimationCurve> {
  static std::string TypeName() { return "curve"; }
  static void Load(AnimationCurve& v, const json& j, LoadContext& ctx, const std::string& ptr);
  static json Dump(const AnimationCurve& v);
  static void Copy(const AnimationCurve& s, AnimationCurve& d, CopyContext&) { d = s; }
};

// A file of named curves: {"Move": [[0, 0, 0, 0], [1, 1, 0, 0]], ...}, relative to the asset root.
// Every error (file, JSON pointer, reason) is appended to `errors`; nothing is returned then.
std::optional<std::map<std::string, AnimationCurve>> LoadNamedCurves(
    const std::string& path, std::vector<LoadError>& errors);
std::optional<std::map<std::string, AnimationCurve>> ParseNamedCurves(
    const std::string& text, const std::string& fileName, std::vector<LoadError>& errors);

}  // namespace platform
