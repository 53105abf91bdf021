#pragma once
#include <string>

#include "platform/render/Renderable.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/TextAnchor.h"
#include "platform/render/TextTexture.h"

namespace platform {

// Text in the world, in the game's font. FontSize is in design-canvas pixels: with the camera at
// its design size the text is that many canvas pixels tall, and it scales with the world (sprite
// pixels-per-unit). Anchor says which point of the text block sits at the object's position; the
// lines of a multi-line text align the same way. The glyphs are drawn once and kept until the
// text or its pixel size changes. Like a sprite it can be drawn only inside its sprite mask (a
// price on a sliding shop page).
class TextRenderer : public Renderable {
 public:
  std::string Text;
  float FontSize = 48;
  platform::Color Color{1, 1, 1, 1};
  TextAnchor Anchor = TextAnchor::MiddleCenter;
  SpriteMaskInteraction MaskInteraction = SpriteMaskInteraction::None;

  void SetText(const std::string& text) { Text = text; }
  void SetAlpha(float alpha) { Color.a = alpha; }
  // The cached glyphs (for tests and tools).
  const TextTexture& Glyphs() const { return glyphs_; }

  void Draw(RenderContext& ctx) override;
  bool WorldBounds(Vector2& min, Vector2& max) const override;
  bool UsesBatch() const override { return true; }
  bool DrawnInsideMask() const override {
    return MaskInteraction == SpriteMaskInteraction::VisibleInsideMask;
  }

  static void Describe(Schema<TextRenderer>& s);

 private:
  TextTexture glyphs_;
  // World size of the last drawn block (0 before the first draw).
  float worldWidth_ = 0;
  float worldHeight_ = 0;
  std::string drawnText_;
  float drawnFontSize_ = 0;
  void LocalRect(float& x0, float& y0, float& x1, float& y1) const;
};

}  // namespace platform
