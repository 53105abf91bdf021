#pragma once
#include <string>

#include "platform/render/Bounds2D.h"
#include "platform/render/Renderable.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRef.h"

namespace platform {

// Draws a sprite of the manifest. Its size is the sprite's pixels / pixels-per-unit in world
// units times the transform's scale, around the sprite's pivot; the world transform turns it
// about z and mirrors it with a negative scale. FlipX/FlipY mirror it about the pivot.
class SpriteRenderer : public Renderable {
 public:
  SpriteRef Sprite;
  platform::Color Color{1, 1, 1, 1};
  bool FlipX = false;
  bool FlipY = false;
  SpriteMaskInteraction MaskInteraction = SpriteMaskInteraction::None;

  void SetSprite(const SpriteRef& sprite) { Sprite = sprite; }
  // By manifest name (event lists, animation); an unknown name clears the sprite and warns.
  void SetSpriteName(const std::string& name);
  void SetAlpha(float alpha) { Color.a = alpha; }
  void SetFlipX(bool flip) { FlipX = flip; }
  void SetFlipY(bool flip) { FlipY = flip; }

  // World extents as drawn; an empty rectangle at the position when there is no sprite.
  Bounds2D Bounds() const;
  // Half the sprite's size in its own units (no scale), or zero.
  Vector2 SpriteExtents() const;

  void Draw(RenderContext& ctx) override;
  bool WorldBounds(Vector2& min, Vector2& max) const override;
  bool UsesBatch() const override { return true; }
  bool DrawnInsideMask() const override {
    return MaskInteraction == SpriteMaskInteraction::VisibleInsideMask;
  }

  static void Describe(Schema<SpriteRenderer>& s);

 private:
  // World corners in drawing order: top-left, top-right, bottom-right, bottom-left of the
  // picture; null without a sprite.
  const Vector2* Corners() const;

  mutable Vector2 corners_[4];
  mutable uint64_t cachedVersion_ = UINT64_MAX;
  mutable const platform::Sprite* cachedSprite_ = nullptr;
  mutable uint64_t cachedGeneration_ = 0;
  mutable bool cachedFlipX_ = false;
  mutable bool cachedFlipY_ = false;
};

}  // namespace platform
