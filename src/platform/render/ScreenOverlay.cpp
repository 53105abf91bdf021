/*
 * Covers the output with one quad, or with none when alpha is zero or below. The atlas supplies
 * the page texture of a set sprite; otherwise the batch gets no texture.
 */
#include "platform/render/ScreenOverlay.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteBatch.h"

namespace platform {

FARM_REGISTER_COMPONENT(ScreenOverlay);

void ScreenOverlay::Describe(Schema<ScreenOverlay>& s) {
  s.Field("Sprite", &ScreenOverlay::Sprite)
      .Field("Color", &ScreenOverlay::Color)
      .Field("Depth", &ScreenOverlay::Depth)
      .Field("SortingOrder", &ScreenOverlay::SortingOrder)
      .Method("SetAlpha", &ScreenOverlay::SetAlpha);
}

void ScreenOverlay::Draw(RenderContext& ctx) {
  if (Color.a <= 0) return;
  SDL_Texture* texture = nullptr;
  SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  if (const platform::Sprite* s = Sprite.Get()) {
    texture = SpriteAtlas::Instance().Texture(*s);
    // Without its page the overlay is skipped: a null texture would fill the window with flat
    // Color.
    if (!texture) return;
    // Read after Texture(), because loading the page is what fills these coordinates in.
    uv[0] = {s->U0, s->V0};
    uv[1] = {s->U1, s->V0};
    uv[2] = {s->U1, s->V1};
    uv[3] = {s->U0, s->V1};
  }
  float w = static_cast<float>(ctx.outputWidth), h = static_cast<float>(ctx.outputHeight);
  SDL_Color color{ColorByte(Color.r), ColorByte(Color.g), ColorByte(Color.b), ColorByte(Color.a)};
  SDL_Vertex* v = ctx.batch->AddQuad(texture);
  v[0] = {{0, 0}, color, uv[0]};
  v[1] = {{w, 0}, color, uv[1]};
  v[2] = {{w, h}, color, uv[2]};
  v[3] = {{0, h}, color, uv[3]};
}

}  // namespace platform
