/*
 * Maps points between world units and window pixels from the camera's position, OrthographicSize
 * and the window size. Enabled cameras sit in one list that Main searches in the order they were
 * enabled. The window size is shared by all cameras and never falls below 1 by 1, so the divisions
 * by it stay valid.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

FARM_REGISTER_COMPONENT(Camera);

namespace {
// Built on first use, so it exists whenever a camera registers, whatever the order of static
// initialisation.
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}
int screenWidth = 1920;
int screenHeight = 1080;
}  // namespace

void Camera::Describe(Schema<Camera>& s) {
  s.Field("OrthographicSize", &Camera::OrthographicSize)
      .Field("BackgroundColor", &Camera::BackgroundColor)
      .Field("IsMain", &Camera::IsMain);
}

Camera* Camera::Main() {
  for (Camera* c : EnabledCameras()) {
    if (c->IsMain) return c;
  }
  return nullptr;
}

void Camera::OnEnable() {
  auto& list = EnabledCameras();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() { std::erase(EnabledCameras(), this); }

// Does nothing after OnDisable. A camera destroyed while still listed would otherwise leave Main a
// dangling pointer.
Camera::~Camera() { std::erase(EnabledCameras(), this); }

void Camera::SetScreenSize(int width, int height) {
  screenWidth = std::max(width, 1);
  screenHeight = std::max(height, 1);
}
int Camera::ScreenWidth() { return screenWidth; }
int Camera::ScreenHeight() { return screenHeight; }

float Camera::Aspect() const {
  return static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
}

float Camera::PixelsPerUnit() const {
  // A 1080 pixel high window at size 1 gives 1080 / 2 = 540. The floor keeps a zero or negative
  // size from dividing by zero or flipping the view.
  return static_cast<float>(screenHeight) / (2.0f * std::max(OrthographicSize, 1e-4f));
}

Vector2 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector3 c = GetTransform().Position();
  float ppu = PixelsPerUnit();
  return {(world.x - c.x) * ppu + screenWidth * 0.5f, (world.y - c.y) * ppu + screenHeight * 0.5f};
}

Vector3 Camera::ScreenToWorldPoint(const Vector2& screen) const {
  Vector3 c = GetTransform().Position();
  float ppu = PixelsPerUnit();
  return {(screen.x - screenWidth * 0.5f) / ppu + c.x, (screen.y - screenHeight * 0.5f) / ppu + c.y,
          0};
}

Vector2 Camera::WorldToWindowPixels(const Vector3& world) const {
  Vector2 p = WorldToScreenPoint(world);
  return {p.x, screenHeight - p.y};
}

Vector3 Camera::WindowPixelsToWorld(const Vector2& pixels) const {
  return ScreenToWorldPoint({pixels.x, screenHeight - pixels.y});
}

}  // namespace platform
