/*
 * Builds float curves from keys, evaluates them and converts them to and from JSON. Curves made
 * from a key list pass through the sorting constructor, so Evaluate can count on ordered, distinct
 * times. ParseCurve checks the JSON and fills in missing slopes before it builds a curve; the
 * field loader and ParseNamedCurves both go through it. A failed parse leaves the target curve as
 * it was.
 */
#include "platform/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimJson.h"
#include "platform/core/AssetFile.h"

namespace platform {

AnimationCurve::AnimationCurve() : keys_{{0, 0, 1, 1}, {1, 1, 1, 1}} {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // The sort has to be stable: keys with equal times keep the order they were given in, which is
  // what lets the last one given win below.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; });
  // Of keys with the same time the last one stays.
  std::vector<Keyframe> unique;
  for (auto& k : keys_) {
    if (!unique.empty() && unique.back().Time == k.Time) {
      unique.back() = k;
    } else {
      unique.push_back(k);
    }
  }
  keys_ = std::move(unique);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero. They get slope 0, and the constructor then keeps just the
  // second key, so the curve is the constant v1.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0, value, 0, 0}}); }

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  // Written so that a NaN time gives the first key, never a search past the last one.
  if (keys_.size() == 1 || !(t > keys_.front().Time)) return keys_.front().Value;
  // Past this check t lies strictly between the first and last times, so upper_bound finds a key
  // that is neither the first nor the end, and both next and next - 1 can be read.
  if (t >= keys_.back().Time) return keys_.back().Value;
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float time, const Keyframe& k) { return time < k.Time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  float dt = b.Time - a.Time;
  // s runs from 0 to 1 across the segment. Tangents are slopes per unit of time, so they are
  // scaled by dt. For keys (0, 0) and (2, 4) with zero tangents, t = 0.5 gives s = 0.25 and h01 =
  // 0.15625, hence 0.625.
  float s = (t - a.Time) / dt;
  float s2 = s * s;
  float s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * a.Value + h10 * dt * a.OutTangent + h01 * b.Value + h11 * dt * b.InTangent;
}

bool AnimationCurve::operator==(const AnimationCurve& o) const {
  if (keys_.size() != o.keys_.size()) return false;
  for (size_t i = 0; i < keys_.size(); ++i) {
    const Keyframe& a = keys_[i];
    const Keyframe& b = o.keys_[i];
    if (a.Time != b.Time || a.Value != b.Value || a.InTangent != b.InTangent ||
        a.OutTangent != b.OutTangent) {
      return false;
    }
  }
  return true;
}

bool ParseCurve(const json& j, AnimationCurve& out, const LoadContext& ctx,
                const std::string& ptr) {
  if (j.is_number()) {
    // A JSON number such as 1e39 does not fit a float and turns infinite, so the check comes after
    // the conversion.
    float v = j.get<float>();
    if (!std::isfinite(v)) {
      ctx.Error(ptr, "a curve value must be finite");
      return false;
    }
    out = AnimationCurve::Constant(v);
    return true;
  }
  if (j.is_object()) {
    auto keys = j.find("keys");
    if (keys == j.end()) {
      ctx.Error(ptr, "a curve object needs \"keys\"");
      return false;
    }
    // Whether CheckKeys objected is read from the growth of the error list, so errors already
    // there do not count.
    size_t before = ctx.errors ? ctx.errors->size() : 0;
    animjson::CheckKeys(j, {"keys"}, ctx, ptr, "a curve");
    if (ctx.errors && ctx.errors->size() != before) return false;
    return ParseCurve(*keys, out, ctx, animjson::Child(ptr, "keys"));
  }
  if (!j.is_array()) {
    ctx.Error(ptr, "expected a curve: a list of keys [time, value, inTangent, outTangent], got " +
                       JsonTypeName(j));
    return false;
  }
  if (j.empty()) {
    ctx.Error(ptr, "a curve needs at least one key");
    return false;
  }
  std::vector<Keyframe> keys;
  std::vector<bool> autoTangent;
  bool ok = true;
  // Bad keys are reported and skipped, so one pass covers the whole list. Time order is checked
  // against the last accepted key: in [[0, 0], [1, "x"], [0.5, 2]] just the second key is
  // reported.
  for (size_t i = 0; i < j.size(); ++i) {
    const json& k = j[i];
    std::string p = animjson::Child(ptr, i);
    bool shape = k.is_array() && (k.size() == 2 || k.size() == 4) &&
                 std::all_of(k.begin(), k.end(), [](const json& n) { return n.is_number(); });
    if (!shape) {
      ctx.Error(p, "expected a key [time, value] or [time, value, inTangent, outTangent]");
      ok = false;
      continue;
    }
    Keyframe key;
    key.Time = k[0].get<float>();
    key.Value = k[1].get<float>();
    if (k.size() == 4) {
      key.InTangent = k[2].get<float>();
      key.OutTangent = k[3].get<float>();
    }
    if (!std::isfinite(key.Time) || !std::isfinite(key.Value) || !std::isfinite(key.InTangent) ||
        !std::isfinite(key.OutTangent)) {
      ctx.Error(p, "key numbers must be finite");
      ok = false;
      continue;
    }
    if (!keys.empty() && key.Time <= keys.back().Time) {
      ctx.Error(animjson::Child(p, 0), "key times must increase");
      ok = false;
      continue;
    }
    keys.push_back(key);
    autoTangent.push_back(k.size() == 2);
  }
  if (!ok) return false;
  // A key written without slopes takes those of the straight lines to its neighbours.
  for (size_t i = 0; i < keys.size(); ++i) {
    // The outgoing slope depends on the next key, hence a second pass. [[0, 0], [1, 2], [3, 2]]
    // gets in/out slopes 2/2, 2/0 and 0/0; a lone key gets 0. Times strictly increase here, so the
    // division is never by zero.
    if (!autoTangent[i]) continue;
    auto slope = [&](size_t a, size_t b) {
      return (keys[b].Value - keys[a].Value) / (keys[b].Time - keys[a].Time);
    };
    bool hasPrev = i > 0;
    bool hasNext = i + 1 < keys.size();
    float in = hasPrev ? slope(i - 1, i) : hasNext ? slope(i, i + 1) : 0;
    float outSlope = hasNext ? slope(i, i + 1) : in;
    keys[i].InTangent = in;
    keys[i].OutTangent = outSlope;
  }
  out = AnimationCurve(std::move(keys));
  return true;
}

json DumpCurve(const AnimationCurve& curve) {
  json out = json::array();
  // Slopes are written even when they were derived on loading: [[0, 0], [1, 2]] comes back as [[0,
  // 0, 2, 2], [1, 2, 2, 2]], and a constant as a single key.
  for (auto& k : curve.Keys()) {
    out.push_back(json::array({k.Time, k.Value, k.InTangent, k.OutTangent}));
  }
  return out;
}

void FieldTraits<AnimationCurve>::Load(AnimationCurve& v, const json& j, LoadContext& ctx,
                                       const std::string& ptr) {
  AnimationCurve c;
  if (ParseCurve(j, c, ctx, ptr)) v = std::move(c);
}

json FieldTraits<AnimationCurve>::Dump(const AnimationCurve& v) { return DumpCurve(v); }

std::optional<std::map<std::string, AnimationCurve>> ParseNamedCurves(
    const std::string& text, const std::string& fileName, std::vector<LoadError>& errors) {
  json doc;
  if (!animjson::Parse(text, fileName, doc, errors)) return std::nullopt;
  // Counted after Parse has succeeded, so errors the caller had before do not matter. One bad
  // curve discards the whole set, but the others are still checked first.
  size_t before = errors.size();
  LoadContext ctx;
  ctx.file = fileName;
  ctx.errors = &errors;
  if (!doc.is_object()) {
    ctx.Error("", "expected an object of named curves, got " + JsonTypeName(doc));
    return std::nullopt;
  }
  std::map<std::string, AnimationCurve> curves;
  for (auto& [name, value] : doc.items()) {
    AnimationCurve c;
    if (ParseCurve(value, c, ctx, animjson::Child("", name))) curves[name] = std::move(c);
  }
  if (errors.size() != before) return std::nullopt;
  return curves;
}

std::optional<std::map<std::string, AnimationCurve>> LoadNamedCurves(
    const std::string& path, std::vector<LoadError>& errors) {
  auto text = ReadAssetFile(path);
  if (!text) {
    errors.push_back({path, "", "cannot read the file"});
    return std::nullopt;
  }
  return ParseNamedCurves(*text, path, errors);
}

}  // namespace platform
