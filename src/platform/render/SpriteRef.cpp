#include "platform/render/SpriteRef.h"

namespace platform {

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
  if (!sprite) {
    ctx.Error(ptr, "unknown sprite \"" + name + "\"" +
                       (atlas.Loaded() ? "" : " (no sprite manifest is loaded)"));
    return;
  }
  v = SpriteRef(std::move(name));
}

}  // namespace platform
