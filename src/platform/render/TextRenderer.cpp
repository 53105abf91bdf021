/*
 * Draws a block of text as one quad whose texture holds the rendered glyphs. Draw chooses a glyph
 * size to suit the current zoom, has the texture updated, and records the block's world size with
 * the text and font size it was made for. LocalRect places that block around the anchor, and
 * WorldBounds relies on the recorded values, so it has an answer only after a successful Draw.
 */
#include "platform/render/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteBatch.h"

namespace platform {

FARM_REGISTER_COMPONENT(TextRenderer);

void TextRenderer::Describe(Schema<TextRenderer>& s) {
  s.Field("Text", &TextRenderer::Text)
      .Field("FontSize", &TextRenderer::FontSize)
      .Field("Color", &TextRenderer::Color)
      .Field("Anchor", &TextRenderer::Anchor)
      .Field("SortingOrder", &TextRenderer::SortingOrder)
      .Field("MaskInteraction", &TextRenderer::MaskInteraction)
      .Method("SetText", &TextRenderer::SetText)
      .Method("SetAlpha", &TextRenderer::SetAlpha);
}

// Column and row count half-sizes. A block 4 wide in column 2 spans x from -4 to 0, so its right
// edge sits at the position; row 0 gives y1 = 0, so the block hangs below it.
void TextRenderer::LocalRect(float& x0, float& y0, float& x1, float& y1) const {
  int column = AnchorColumn(Anchor), row = AnchorRow(Anchor);
  x0 = -worldWidth_ * 0.5f * column;
  x1 = x0 + worldWidth_;
  y1 = worldHeight_ * 0.5f * row;
  y0 = y1 - worldHeight_;
}

void TextRenderer::Draw(RenderContext& ctx) {
  if (Text.empty() || FontSize <= 0 || Color.a <= 0) return;
  float unitsPerEm = FontSize / SpriteAtlas::Instance().PixelsPerUnit();
  // Output pixels per em: a FontSize of 48 at 100 sprite pixels per unit is 0.48 units, and at 50
  // output pixels per unit that makes 24.
  float ideal = unitsPerEm * ctx.pixelsPerUnit;
  int pixelSize = std::clamp(static_cast<int>(std::lround(ideal)), 1, Fonts::MaxPixelSize);
  if (!glyphs_.Update(ctx.renderer, Text, pixelSize, AnchorColumn(Anchor))) return;
  // Divides by the rounded size, not the ideal one, so the quad makes up for the rounding: glyphs
  // made at 24 for an ideal 24.4 are stretched by 24.4 / 24. Text above the size limit is enlarged
  // the same way.
  float unitsPerTexel = unitsPerEm / static_cast<float>(pixelSize);
  worldWidth_ = glyphs_.Width() * unitsPerTexel;
  worldHeight_ = glyphs_.Height() * unitsPerTexel;
  if (drawnText_ != Text) drawnText_ = Text;
  // Together with drawnText_ this tells WorldBounds which text the stored size belongs to.
  drawnFontSize_ = FontSize;
  float x0, y0, x1, y1;
  LocalRect(x0, y0, x1, y1);
  const Matrix34& m = GetTransform().LocalToWorld();
  const Vector2 local[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  // The texture holds this block alone, so the quad shows all of it.
  const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SDL_Color color{ColorByte(Color.r), ColorByte(Color.g), ColorByte(Color.b), ColorByte(Color.a)};
  SDL_Vertex* v = ctx.batch->AddQuad(glyphs_.Texture());
  for (int i = 0; i < 4; ++i) {
    Vector3 p = m.MultiplyPoint({local[i].x, local[i].y, 0});
    v[i] = {ctx.WorldToOutput(p.x, p.y), color, uv[i]};
  }
}

bool TextRenderer::WorldBounds(Vector2& min, Vector2& max) const {
  // Not drawn yet, or changed since: not culled.
  if (worldWidth_ <= 0 || drawnText_ != Text || drawnFontSize_ != FontSize) return false;
  float x0, y0, x1, y1;
  LocalRect(x0, y0, x1, y1);
  const Matrix34& m = GetTransform().LocalToWorld();
  min = {1e30f, 1e30f};
  max = {-1e30f, -1e30f};
  for (int i = 0; i < 4; ++i) {
    Vector3 p = m.MultiplyPoint({i & 1 ? x1 : x0, i & 2 ? y1 : y0, 0});
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
  return true;
}

}  // namespace platform
