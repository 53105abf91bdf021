#pragma once
#include <string>
#include <string_view>

#include "platform/core/Schema.h"
#include "platform/render/SpriteAtlas.h"

namespace platform {

// A sprite named as in the manifest ("carrots/mole_01"). Scene files write the name; a name the
// manifest lacks is a load error.
class SpriteRef {
 public:
  SpriteRef() = default;
  SpriteRef(std::string name) : name_(std::move(name)) {}
  SpriteRef(const char* name) : name_(name ? name : "") {}

  const std::string& Name() const { return name_; }
  bool Empty() const { return name_.empty(); }
  // The manifest entry, or null when empty or unknown.
  const Sprite* Get() const {
    const SpriteAtlas& atlas = SpriteAtlas::Instance();
    if (generation_ != atlas.Generation()) {
      sprite_ = name_.empty() ? nullptr : atlas.Find(name_);
      generation_ = atlas.Generation();
    }
    return sprite_;
  }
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
  static json Dump(const SpriteRef& v) { return v.Empty() ? json(nullptr) : json(v.Name()); }
  static void Copy(const SpriteRef& s, SpriteRef& d, CopyContext&) { d = s; }
};

}  // namespace platform
