/*
 * Collects the shared easing curves and hands them out by type. The FieldTraits loader parses the
 * named curves into CurvesFile; OnLoaded then merges them into Curves, the one list that lookups
 * search. GetCurve is the static way in for other code, and CurvePercent evaluates a curve for a
 * given elapsed time.
 */
#include "toolkit/CurvesHolder.h"

#include <algorithm>

#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(CurvesHolder);

void CurveItem::Describe(Schema<CurveItem>& s) {
  s.Field("Curve", &CurveItem::Curve).Field("Type", &CurveItem::Type);
}

void CurvesHolder::Describe(Schema<CurvesHolder>& s) {
  s.Field("Curves", &CurvesHolder::Curves).Field("CurvesFile", &CurvesHolder::CurvesFile);
}

std::optional<AnimationCurve> CurvesHolder::GetCurve(CurveType type) {
  CurvesHolder* holder = InstanceIfAny();
  if (!holder && Scene::Current()) holder = &Instance();
  // With neither a holder nor a current scene there is no curve, so callers must cope with an
  // empty result.
  if (!holder) return std::nullopt;
  if (const AnimationCurve* curve = holder->Find(type)) return *curve;
  return std::nullopt;
}

// The pointer leads into the Curves vector and holds only until that list changes, which is why
// GetCurve returns a copy.
const AnimationCurve* CurvesHolder::Find(CurveType type) const {
  for (const CurveItem& item : Curves) {
    if (item.Type == type) return &item.Curve;
  }
  return nullptr;
}

void CurvesHolder::AddFileCurves() {
  for (auto& [name, curve] : CurvesFile.Curves) {
    bool known = false;
    CurveType type{};
    for (auto& [enumName, value] : EnumNames<CurveType>::Names()) {
      if (enumName == name) {
        type = static_cast<CurveType>(value);
        known = true;
      }
    }
    // A name that matches no CurveType is skipped without an error. The Find test also makes a
    // second call harmless, as the types are listed by then.
    if (!known || Find(type)) continue;
    Curves.push_back({curve, type});
  }
}

void CurvesHolder::OnLoaded() { AddFileCurves(); }

float CurvePercent(const AnimationCurve& curve, float elapsed, float duration) {
  // With a duration of 2, an elapsed time of 0.5 evaluates the curve at 0.25 and one of 3
  // evaluates it at 1. The test also avoids dividing by zero.
  float t = duration > 0 ? elapsed / duration : 1.0f;
  return curve.Evaluate(std::clamp(t, 0.0f, 1.0f));
}

}  // namespace farm

namespace platform {

void FieldTraits<farm::NamedCurvesFile>::Load(farm::NamedCurvesFile& v, const json& j,
                                              LoadContext& ctx, const std::string& ptr) {
  // A null clears the field, matching Dump, which writes null for an empty path.
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) {
    ctx.Error(ptr, "expected a curves file path, got " + JsonTypeName(j));
    return;
  }
  std::vector<LoadError> errors;
  auto curves = LoadNamedCurves(j.get<std::string>(), errors);
  if (!curves) {
    // A failed load reports the field first and then the file's own errors, and leaves the old
    // value in place.
    ctx.Error(ptr, "cannot load curves file '" + j.get<std::string>() + "'");
    if (ctx.errors) ctx.errors->insert(ctx.errors->end(), errors.begin(), errors.end());
    return;
  }
  v.Path = j.get<std::string>();
  v.Curves = std::move(*curves);
}

json FieldTraits<farm::NamedCurvesFile>::Dump(const farm::NamedCurvesFile& v) {
  return v.Path.empty() ? json() : json(v.Path);
}

}  // namespace platform
