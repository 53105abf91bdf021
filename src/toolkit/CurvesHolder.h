#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimationCurve.h"
#include "shell/SharedTypes.h"
#include "shell/Singleton.h"

namespace farm {

// A file of named curves ("anim/curves.json"), read when the scene file is loaded.
struct NamedCurvesFile {
  std::string Path;
  std::map<std::string, AnimationCurve> Curves;
};

// One shared curve and its name.
struct CurveItem {
  AnimationCurve Curve;
  CurveType Type = CurveType::BusketMove;
  static void Describe(Schema<CurveItem>& s);
};

// The game's shared easing curves. Curves listed in the scene come first; a CurvesFile adds the
// curve named after each CurveType the list does not have yet.
class CurvesHolder : public Singleton<CurvesHolder> {
 public:
  std::vector<CurveItem> Curves;
  NamedCurvesFile CurvesFile;

  // The curve of the first item of that type, or none.
  static std::optional<AnimationCurve> GetCurve(CurveType type);
  const AnimationCurve* Find(CurveType type) const;

  // Appends the file's curves for types not listed yet.
  void AddFileCurves();
  void OnLoaded() override;

  static void Describe(Schema<CurvesHolder>& s);
};

// The shared easing rule: the curve at elapsed / duration, clamped to [0, 1]; a duration of 0 or
// less counts as done. The result is not clamped, so a curve may overshoot.
float CurvePercent(const AnimationCurve& curve, float elapsed, float duration);

}  // namespace farm

namespace platform {

template <>
struct FieldTraits<farm::NamedCurvesFile> {
  static std::string TypeName() { return "curves file"; }
  static void Load(farm::NamedCurvesFile& v, const json& j, LoadContext& ctx,
                   const std::string& ptr);
  static json Dump(const farm::NamedCurvesFile& v);
  static void Copy(const farm::NamedCurvesFile& s, farm::NamedCurvesFile& d, CopyContext&) {
    d = s;
  }
};

}  // namespace platform
