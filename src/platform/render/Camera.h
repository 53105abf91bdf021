#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

// The orthographic camera. The view is OrthographicSize world units from the centre to the top
// edge (1 on the 1920x1080 design canvas, so 540 canvas pixels are one unit); the visible width
// follows the window's aspect ratio. Screen points are window pixels with a bottom-left origin.
class Camera : public Component {
 public:
  float OrthographicSize = 1;
  Color BackgroundColor{0.55f, 0.8f, 0.95f, 1};
  bool IsMain = true;

  // The first enabled camera with IsMain set, or null.
  static Camera* Main();
  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;

  // Window size in pixels the camera maps to (set by the render system each frame).
  static void SetScreenSize(int width, int height);
  static int ScreenWidth();
  static int ScreenHeight();
  float Aspect() const;
  // Output pixels per world unit.
  float PixelsPerUnit() const;

  Vector2 WorldToScreenPoint(const Vector3& world) const;   // bottom-left origin
  Vector3 ScreenToWorldPoint(const Vector2& screen) const;  // on z = 0
  // Top-left origin variants, as scripts and screenshots count.
  Vector2 WorldToWindowPixels(const Vector3& world) const;
  Vector3 WindowPixelsToWorld(const Vector2& pixels) const;

  static void Describe(Schema<Camera>& s);
};

}  // namespace platform
