#pragma once
#include "platform/render/Renderable.h"
#include "platform/render/SpriteRef.h"

namespace platform {

// A picture over the whole window, over the UI too: the sprite stretched to the window (or, with
// no sprite, plain Color), tinted by Color, whose alpha a fade drives. Among overlays, the lower
// Depth is in front. It draws only; it does not stop touches.
class ScreenOverlay : public Renderable {
 public:
  SpriteRef Sprite;
  platform::Color Color{0, 0, 0, 1};
  int Depth = -1000;

  void SetAlpha(float alpha) { Color.a = alpha; }
  float Alpha() const { return Color.a; }

  RenderPass Pass() const override { return RenderPass::Overlay; }
  float SortZ() const override { return static_cast<float>(Depth); }
  void Draw(RenderContext& ctx) override;
  bool UsesBatch() const override { return true; }

  static void Describe(Schema<ScreenOverlay>& s);
};

}  // namespace platform
