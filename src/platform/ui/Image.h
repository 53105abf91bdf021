#pragma once
#include <string>

#include "platform/render/SpriteRef.h"
#include "platform/ui/UiGraphic.h"

struct SDL_FRect;

namespace platform {

// A sprite of the manifest stretched over its UiRect, or a plain colour rectangle without one
// (with alpha 0 and RaycastTarget it is an invisible touch blocker). PreserveAspect fits the
// sprite inside the rectangle without distortion, placed by the rectangle's pivot.
class Image : public UiGraphic {
 public:
  SpriteRef Sprite;
  bool PreserveAspect = false;

  // By manifest name (event lists, animation); an unknown name clears the sprite and warns.
  void SetSpriteName(const std::string& name);
  // Window pixels (top-left origin) the picture covers.
  SDL_FRect DrawnRect() const;

  void Draw(RenderContext& ctx) override;
  static void Describe(Schema<Image>& s);
};

}  // namespace platform
