/*
 * Turns a sprite name into its atlas entry and reads and writes that name as JSON. Get caches the
 * entry until the atlas generation changes, while Load checks the name against the atlas at once,
 * so a bad name is reported with its place in the scene.
 */
#include "platform/render/SpriteRef.h"

#include "platform/core/Schema.h"
#include "platform/render/SpriteAtlas.h"

namespace platform {

const Sprite* SpriteRef::Get() const {
  const SpriteAtlas& atlas = SpriteAtlas::Instance();
  // A failed lookup is cached too, so an unknown name is searched once per generation.
  if (generation_ != atlas.Generation()) {
    sprite_ = name_.empty() ? nullptr : atlas.Find(name_);
    generation_ = atlas.Generation();
  }
  return sprite_;
}

void FieldTraits<SpriteRef>::Load(SpriteRef& v, const json& j, LoadContext& ctx,
                                  const std::string& ptr) {
  if (j.is_null()) {
    v = SpriteRef();
    return;
  }
  if (!j.is_string()) {
    ctx.Error(ptr, "expected a sprite name, got " + JsonTypeName(j));
    return;
  }
  std::string name = j.get<std::string>();
  if (name.empty()) {
    v = SpriteRef();
    return;
  }
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  const Sprite* sprite = atlas.Find(name);
  // On an error v keeps the value it had; null and the empty string clear it instead.
  if (!sprite) {
    ctx.Error(ptr, "unknown sprite \"" + name + "\"" +
                       (atlas.Loaded() ? "" : " (no sprite manifest is loaded)"));
    return;
  }
  v = SpriteRef(std::move(name));
}

json FieldTraits<SpriteRef>::Dump(const SpriteRef& v) {
  return v.Empty() ? json(nullptr) : json(v.Name());
}

}  // namespace platform
