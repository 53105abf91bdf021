#pragma once
#include "platform/ui/UiGraphic.h"

namespace platform {

class RenderTexture;

// Shows a texture made at run time (a video player's frames) over its UiRect, tinted by Color.
// Nothing is drawn while there is no texture. The texture is not owned: whoever owns it clears
// it here before it goes.
class RawImage : public UiGraphic {
 public:
  void SetTexture(const RenderTexture* texture) { texture_ = texture; }
  const RenderTexture* Texture() const { return texture_; }

  void Draw(RenderContext& ctx) override;
  static void Describe(Schema<RawImage>& s);

 private:
  const RenderTexture* texture_ = nullptr;
};

}  // namespace platform
