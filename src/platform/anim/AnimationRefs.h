#pragma once
#include <memory>
#include <string>

#include "platform/core/SchemaFwd.h"

namespace platform {

struct AnimatorController;
struct AnimationClip;

// Scene-file fields naming a controller or a clip by asset path. A scene that names a missing or
// broken file fails to load, naming it.
struct ControllerRef {
  std::string Path;
  std::shared_ptr<const AnimatorController> Asset;
};
struct ClipRef {
  std::string Path;
  std::shared_ptr<const AnimationClip> Asset;
};

template <>
struct FieldTraits<ControllerRef> {
  static std::string TypeName() { return "animator controller"; }
  static void Load(ControllerRef& v, const json& j, LoadContext& ctx, const std::string& ptr);
  static json Dump(const ControllerRef& v);
  static void Copy(const ControllerRef& s, ControllerRef& d, CopyContext&) { d = s; }
};
template <>
struct FieldTraits<ClipRef> {
  static std::string TypeName() { return "animation clip"; }
  static void Load(ClipRef& v, const json& j, LoadContext& ctx, const std::string& ptr);
  static json Dump(const ClipRef& v);
  static void Copy(const ClipRef& s, ClipRef& d, CopyContext&) { d = s; }
};

}  // namespace platform
