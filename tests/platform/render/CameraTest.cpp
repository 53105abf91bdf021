/*
 * Checks the mapping between window positions and the world for a camera, and between the window
 * and a fixed-size canvas, both ways and over several window shapes. The camera tests share one
 * camera made in SetUp; Place gives it a window size, position and orthographic size before a case
 * converts a point and converts it back. The canvas test needs no scene, since it works from the
 * window size alone. That size is set through a static call on Camera, so it outlives a single
 * case.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "support/EngineFixture.h"

namespace platform {
namespace {

class CameraTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    GoLive();
    GameObject* g = scene_->CreateObject("Camera");
    camera_ = g->AddComponent<Camera>();
  }

  Camera* Place(int width, int height, Vector3 position, float size) {
    // The size belongs to Camera as a whole, not to camera_, so it has to be set for each case or
    // the previous case's size would still apply.
    Camera::SetScreenSize(width, height);
    camera_->GetTransform().SetPosition(position);
    camera_->OrthographicSize = size;
    return camera_;
  }

  Camera* camera_ = nullptr;
};

struct ScreenCase {
  const char* name;
  int width, height;
  Vector3 camera;
  float size;
  Vector2 screen;  // bottom-left origin
  Vector2 world;
};

TEST_F(CameraTest, ScreenPointsMapToTheWorldPlane) {
  const ScreenCase cases[] = {
      {"16:9 left edge", 1920, 1080, {0, 0, -10}, 1, {0, 0}, {-16.0f / 9, -1}},
      {"16:9 at 1280x720", 1280, 720, {0, 0, -10}, 1, {0, 0}, {-16.0f / 9, -1}},
      {"4:3 left edge", 1440, 1080, {0, 0, -10}, 1, {0, 0}, {-4.0f / 3, -1}},
      {"centre is the camera", 1280, 720, {2.5f, -1, -10}, 1, {640, 360}, {2.5f, -1}},
      {"top right", 1280, 720, {0, 0, -10}, 1, {1280, 720}, {16.0f / 9, 1}},
      {"larger size shows more", 1280, 720, {1, 0, -10}, 2, {0, 720}, {1 - 32.0f / 9, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera* cam = Place(c.width, c.height, c.camera, c.size);
    Vector3 w = cam->ScreenToWorldPoint(c.screen);
    // In the last case half the height is 2 units and half the width 2 * 16/9 = 32/9, so the left
    // edge lies at 1 - 32/9 and the top at 2.
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
    EXPECT_EQ(w.z, 0);
    // The point is given z 3 instead of 0 to show that depth does not affect the screen position.
    Vector2 back = cam->WorldToScreenPoint({c.world.x, c.world.y, 3});
    EXPECT_NEAR(back.x, c.screen.x, 1e-2);
    EXPECT_NEAR(back.y, c.screen.y, 1e-2);
    EXPECT_NEAR(cam->PixelsPerUnit(), c.height / (2 * c.size), 1e-4);
  }
}

TEST_F(CameraTest, WindowPixelsCountFromTheTopLeft) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Camera* cam = Place(w, h, {0.3f, 0.2f, -10}, 1);
    const Vector2 pixels[] = {{0, 0}, {10, 20}, {w * 0.5f, h * 0.25f}, {float(w), float(h)}};
    for (Vector2 p : pixels) {
      Vector3 world = cam->WindowPixelsToWorld(p);
      Vector3 fromScreen = cam->ScreenToWorldPoint({p.x, h - p.y});
      EXPECT_NEAR(world.x, fromScreen.x, 1e-5);
      EXPECT_NEAR(world.y, fromScreen.y, 1e-5);
      Vector2 back = cam->WorldToWindowPixels(world);
      EXPECT_NEAR(back.x, p.x, 1e-2);
      EXPECT_NEAR(back.y, p.y, 1e-2);
    }
    // The top-left window corner is the top of the view.
    EXPECT_NEAR(cam->WindowPixelsToWorld({0, 0}).y, 1.2f, 1e-5);
  }
}

TEST_F(CameraTest, MainIsTheFirstEnabledMainCamera) {
  EXPECT_EQ(Camera::Main(), camera_);
  GameObject* second = scene_->CreateObject("Second");
  Camera* other = second->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), camera_);
  camera_->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), other);
  other->IsMain = false;
  EXPECT_EQ(Camera::Main(), nullptr);
  camera_->SetEnabled(true);
  // other is no longer a main camera here, so this proves that enabling restores camera_, not
  // which of two would win.
  EXPECT_EQ(Camera::Main(), camera_);
}

struct CanvasCase {
  const char* name;
  int width, height;
  float scale, offsetX, visibleWidth;
};

TEST(Canvas, ScalesToTheWindowHeightAndCentres) {
  const CanvasCase cases[] = {
      {"design size", 1920, 1080, 1, 0, 1920},
      {"smaller 16:9", 1280, 720, 2.0f / 3, 0, 1920},
      {"4:3 cuts the sides", 1440, 1080, 1, -240, 1440},
      {"wide shows more", 2560, 1080, 1, 320, 2560},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera::SetScreenSize(c.width, c.height);
    EXPECT_NEAR(Canvas::Scale(), c.scale, 1e-5);
    // At 1440x1080 the scale is 1 and the offset (1440 - 1920) / 2 = -240, so canvas x 240 lands
    // on the window's left edge.
    EXPECT_NEAR(Canvas::OffsetX(), c.offsetX, 1e-3);
    EXPECT_NEAR(Canvas::VisibleWidth(), c.visibleWidth, 1e-2);
    EXPECT_NEAR(Canvas::CanvasToWindow(Vector2{Canvas::VisibleLeft(), 0}).x, 0, 1e-3);
    Vector2 centre = Canvas::CanvasToWindow(Vector2{960, 540});
    EXPECT_NEAR(centre.x, c.width * 0.5f, 1e-3);
    EXPECT_NEAR(centre.y, c.height * 0.5f, 1e-3);
    Vector2 back = Canvas::WindowToCanvas(Canvas::CanvasToWindow(Vector2{100, 900}));
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 900, 1e-3);
  }
  // Puts the design size back, as the static value would otherwise carry over to later tests in
  // the process.
  Camera::SetScreenSize(1920, 1080);
}

}  // namespace
}  // namespace platform
