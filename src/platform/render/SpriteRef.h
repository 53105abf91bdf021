#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/SchemaFwd.h"

namespace platform {

struct Sprite;

// A sprite named as in the manifest ("carrots/mole_01"). Scene files write the name; a name the
// manifest lacks is a load error.
class SpriteRef {
 public:
  SpriteRef() = default;
  SpriteRef(std::string name) : name_(std::move(name)) {}
  SpriteRef(const char* name) : name_(name ? name : "") {}

  const std::string& Name() const { return name_; }
  bool Empty() const { return name_.empty(); }
  // The manifest entry (SpriteAtlas.h), or null when empty or unknown.
  const Sprite* Get() const;
  const Sprite* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const SpriteRef& o) const { return name_ == o.name_; }

 private:
  std::string name_;
  mutable const Sprite* sprite_ = nullptr;
  mutable uint64_t generation_ = 0;
};

template <>
struct FieldTraits<SpriteRef> {
  static std::string TypeName() { return "sprite"; }
  static void Load(SpriteRef& v, const json& j, LoadContext& ctx, const std::string& ptr);
  static json Dump(const SpriteRef& v);
  static void Copy(const SpriteRef& s, SpriteRef& d, CopyContext&) { d = s; }
};

}  // namespace platform
