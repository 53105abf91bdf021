#pragma once
#include <SDL.h>

#include "platform/core/Math.h"

namespace platform {

// The design canvas UI is laid out on (1920x1080 unless the settings say otherwise). It is scaled
// to the window height and centred horizontally, so the visible canvas width follows the
// window's aspect ratio. Canvas and window pixels here both have a top-left origin; the window
// size is the one the camera maps to (Camera::ScreenWidth/ScreenHeight).
class Canvas {
 public:
  static float DesignWidth() { return designWidth_; }
  static float DesignHeight() { return designHeight_; }
  static void SetDesignSize(float width, float height);

  // Window pixels per canvas pixel.
  static float Scale();
  // Window x of canvas x 0 (negative when the window is narrower than the canvas).
  static float OffsetX();
  // Canvas pixels across the window, and the canvas x at the window's left edge.
  static float VisibleWidth();
  static float VisibleLeft();

  static Vector2 CanvasToWindow(Vector2 canvas);
  static Vector2 WindowToCanvas(Vector2 window);
  static SDL_FRect CanvasToWindow(const SDL_FRect& canvas);

 private:
  static inline float designWidth_ = 1920;
  static inline float designHeight_ = 1080;
};

}  // namespace platform
