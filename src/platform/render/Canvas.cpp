/*
 * Converts between design canvas pixels and window pixels with one scale taken from the window
 * height, plus a horizontal offset that centres the canvas. Nothing is cached, so a new window or
 * design size counts from the next call.
 */
#include "platform/render/Canvas.h"

#include "platform/render/Camera.h"

namespace platform {

void Canvas::SetDesignSize(float width, float height) {
  // Rejects zero and negative sizes because Scale divides by the height.
  if (width > 0 && height > 0) {
    designWidth_ = width;
    designHeight_ = height;
  }
}

float Canvas::Scale() { return static_cast<float>(Camera::ScreenHeight()) / designHeight_; }

float Canvas::OffsetX() {
  // A 1440x1080 window has scale 1 and offset (1440 - 1920) / 2 = -240, so VisibleLeft is 240.
  return (static_cast<float>(Camera::ScreenWidth()) - designWidth_ * Scale()) * 0.5f;
}

float Canvas::VisibleWidth() { return static_cast<float>(Camera::ScreenWidth()) / Scale(); }

float Canvas::VisibleLeft() { return -OffsetX() / Scale(); }

Vector2 Canvas::CanvasToWindow(Vector2 canvas) {
  float s = Scale();
  return {canvas.x * s + OffsetX(), canvas.y * s};
}

Vector2 Canvas::WindowToCanvas(Vector2 window) {
  float s = Scale();
  return {(window.x - OffsetX()) / s, window.y / s};
}

SDL_FRect Canvas::CanvasToWindow(const SDL_FRect& canvas) {
  float s = Scale();
  return {canvas.x * s + OffsetX(), canvas.y * s, canvas.w * s, canvas.h * s};
}

}  // namespace platform
