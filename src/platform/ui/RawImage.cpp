/*
 * Draws the texture it was given over the whole rectangle as a single quad, and skips the draw
 * when the colour is fully transparent or the texture or rectangle is missing.
 */
#include "platform/ui/RawImage.h"

#include <SDL.h>

#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/UiRect.h"

namespace platform {

FARM_REGISTER_COMPONENT(RawImage);

void RawImage::Describe(Schema<RawImage>& s) { s.Base<UiGraphic>(); }

void RawImage::Draw(RenderContext& ctx) {
  platform::Color c = DrawColor();
  if (c.a <= 0 || !texture_ || !Rect()) return;
  SDL_Texture* texture = texture_->Texture();
  if (!texture) return;
  SDL_FRect r = Rect()->WindowRect();
  if (r.w <= 0 || r.h <= 0) return;
  DrawQuad(ctx, texture, r, c);
}

}  // namespace platform
