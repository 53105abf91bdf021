/*
 * Draws one textured or plain colour quad over the element's rectangle. Draw takes the colour from
 * the base class, resolves the sprite to its atlas texture, and lets DrawnRect decide the area
 * before handing over to DrawQuad.
 */
#include "platform/ui/Image.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/UiRect.h"

namespace platform {

FARM_REGISTER_COMPONENT(Image);

void Image::Describe(Schema<Image>& s) {
  s.Base<UiGraphic>()
      .Field("Sprite", &Image::Sprite)
      .Field("PreserveAspect", &Image::PreserveAspect)
      .Method("SetSpriteName", &Image::SetSpriteName);
}

void Image::SetSpriteName(const std::string& name) {
  Sprite = SpriteRef(name);
  if (!name.empty() && !Sprite) {
    LogWarning("Image on {0}: no sprite named \"{1}\"", Owner().Path(), name);
    Sprite = SpriteRef();
  }
}

SDL_FRect Image::DrawnRect() const {
  const UiRect* rect = Rect();
  if (!rect) return {0, 0, 0, 0};
  SDL_FRect r = rect->WindowRect();
  const platform::Sprite* s = Sprite.Get();
  if (!PreserveAspect || !s || s->Rect.w <= 0 || s->Rect.h <= 0 || r.w <= 0 || r.h <= 0) return r;
  float aspect = static_cast<float>(s->Rect.w) / static_cast<float>(s->Rect.h);
  float w = r.w, h = r.h;
  // A 200x100 sprite (aspect 2) in a 300x300 rectangle keeps w = 300 and gets h = 150; with
  // pivot.y 0 the 150 spare pixels go above it.
  if (w / h > aspect) {
    w = h * aspect;
  } else {
    h = w / aspect;
  }
  // The spare room is shared out by the pivot (y up, so the top gets 1 - pivot of it).
  Vector2 pivot = rect->Pivot;
  return {r.x + (r.w - w) * pivot.x, r.y + (r.h - h) * (1 - pivot.y), w, h};
}

void Image::Draw(RenderContext& ctx) {
  platform::Color c = DrawColor();
  if (c.a <= 0 || !Rect()) return;
  const platform::Sprite* s = Sprite.Get();
  // A reference that is set but finds no sprite draws nothing; only an empty one means a plain
  // rectangle.
  if (!s && !Sprite.Empty()) return;
  SDL_Texture* texture = nullptr;
  if (s) {
    texture = SpriteAtlas::Instance().Texture(*s);
    if (!texture) return;
  }
  SDL_FRect r = DrawnRect();
  if (r.w <= 0 || r.h <= 0) return;
  if (s) {
    DrawQuad(ctx, texture, r, c, {s->U0, s->V0}, {s->U1, s->V1});
  } else {
    DrawQuad(ctx, nullptr, r, c);
  }
}

}  // namespace platform
