#pragma once
#include <string>

#include "platform/render/TextAnchor.h"
#include "platform/render/TextTexture.h"
#include "platform/ui/UiGraphic.h"

struct SDL_FRect;

namespace platform {

// A text in the game's font on the UI. FontSize is in canvas pixels; the glyphs are drawn at the
// window's resolution, once, and again only when the text or the window's scale changes (colour,
// alpha and element scale cost nothing). Alignment places the text block inside the UiRect and
// aligns its lines; text that does not fit overflows the rectangle. RaycastTarget is off unless
// set, so labels let touches through to what is under them.
class UiText : public UiGraphic {
 public:
  std::string Text;
  float FontSize = 48;
  TextAnchor Alignment = TextAnchor::MiddleCenter;

  UiText() { BlocksRaycasts = false; }

  void SetText(const std::string& text) { Text = text; }
  // The cached glyphs (for tests and tools).
  const TextTexture& Glyphs() const { return glyphs_; }
  // Window pixels (top-left origin) of the last drawn text block.
  SDL_FRect DrawnRect() const;

  void Draw(RenderContext& ctx) override;
  static void Describe(Schema<UiText>& s);

 private:
  TextTexture glyphs_;
  // The fields of DrawnRect().
  struct Area {
    float x = 0, y = 0, w = 0, h = 0;
  } drawn_;
};

}  // namespace platform
