#pragma once
#include <SDL.h>

#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/TextAnchor.h"

namespace platform {

struct RenderContext;

// Immediate-mode drawing over the UI, in window pixels with a top-left origin. Call it from a
// component every frame (in Update): what was asked for during a frame is drawn at the end of that
// frame, among the screen overlays by depth (lower in front; a fade at -1000 covers labels at 0).
class Overlay {
 public:
  // `text` aligned inside `rect` by `alignment`, in the game's font at `fontSize` pixels.
  static void Label(const SDL_FRect& rect, std::string_view text, int fontSize,
                    TextAnchor alignment, const Color& color, int depth = 0);
  // Labels asked for this frame.
  static size_t LabelCount();

 private:
  friend class RenderSystem;
  // Starts a frame: drops the labels of the last one.
  static void BeginFrame();
  // Draws the labels not drawn yet that come before an overlay at (sortingOrder, z), or all.
  static void DrawLabels(RenderContext& ctx, bool all, int sortingOrder = 0, float z = 0);
  static void ResetDrawn();
  static void ReleaseTextures();
};

}  // namespace platform
