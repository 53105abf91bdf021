/*
 * Rasterises the text at window resolution into a cached texture and draws it as one quad. Draw
 * picks the pixel size, lets the glyph cache update, then places the block by its alignment column
 * and row; DrawnRect reports the area of that last draw.
 */
#include "platform/ui/UiText.h"

#include <algorithm>
#include <cmath>

#include "platform/core/TypeRegistry.h"
#include "platform/render/Canvas.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/UiRect.h"

namespace platform {

FARM_REGISTER_COMPONENT(UiText);

void UiText::Describe(Schema<UiText>& s) {
  s.Base<UiGraphic>()
      .Field("Text", &UiText::Text)
      .Field("FontSize", &UiText::FontSize)
      .Field("Alignment", &UiText::Alignment)
      .Method("SetText", &UiText::SetText);
}

void UiText::Draw(RenderContext& ctx) {
  // Cleared first, so every early return leaves an empty DrawnRect.
  drawn_ = {0, 0, 0, 0};
  platform::Color c = DrawColor();
  const UiRect* rect = Rect();
  if (Text.empty() || FontSize <= 0 || c.a <= 0 || !rect) return;
  int pixelSize =
      std::clamp(static_cast<int>(std::lround(FontSize * Canvas::Scale())), 1, Fonts::MaxPixelSize);
  int column = AnchorColumn(Alignment), row = AnchorRow(Alignment);
  if (!glyphs_.Update(ctx.renderer, Text, pixelSize, column)) return;
  Vector2 scale = rect->DrawScale();
  float w = glyphs_.Width() * std::fabs(scale.x), h = glyphs_.Height() * std::fabs(scale.y);
  SDL_FRect r = rect->WindowRect();
  // Text 120 wide in a 200 wide rectangle starts 40 in for column 1.
  drawn_ = {r.x + (r.w - w) * 0.5f * column, r.y + (r.h - h) * 0.5f * row, w, h};
  DrawQuad(ctx, glyphs_.Texture(), DrawnRect(), c);
}

SDL_FRect UiText::DrawnRect() const { return {drawn_.x, drawn_.y, drawn_.w, drawn_.h}; }

}  // namespace platform
