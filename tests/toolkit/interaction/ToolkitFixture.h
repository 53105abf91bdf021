#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/PointerInput.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"
#include "support/EngineFixture.h"

namespace farm::testing {

// A live scene of its own per test with a fixed clock, a 1920x1080 main camera at the origin
// (540 pixels a world unit, so the screen centre is world (0, 0)), 2D triggers and the pointer.
class ToolkitTest : public EngineFixture {
 protected:
  static constexpr float Width = 1920, Height = 1080, PixelsPerUnit = 540;

  ToolkitTest() {
    Physics2D::Install(scene());
    PointerInput::Install(scene());
    Camera::SetScreenSize(static_cast<int>(Width), static_cast<int>(Height));
    GameObject* cam = Make("Main Camera");
    cam->AddComponent<Camera>();
    Make("GameManager")->AddComponent<GameManager>();
    GoLive();
    Frame();
  }

  BoxCollider2D* AddBox(GameObject* g, Vector2 size = {0.5f, 0.5f}, bool trigger = true) {
    auto* box = g->AddComponent<BoxCollider2D>();
    box->Size = size;
    box->IsTrigger = trigger;
    return box;
  }

  // Loads scene-file text and wakes it; fails the test on errors.
  void Load(const std::string& text) {
    std::vector<LoadError> errors;
    bool ok = SceneLoader::LoadText(scene(), text, "test.json", errors);
    ASSERT_TRUE(ok) << SceneLoader::FormatErrors(errors);
    GoLive();  // wakes what was loaded
  }

  // Window pixels (bottom-left origin) of a world point, and back.
  static Vector2 ScreenOf(Vector3 world) {
    return {Width / 2 + world.x * PixelsPerUnit, Height / 2 + world.y * PixelsPerUnit};
  }
  static Vector2 TopLeftOf(Vector3 world) {
    Vector2 s = ScreenOf(world);
    return {s.x, Height - s.y};
  }
  static PointerEventData PointerAt(Vector2 screen, GameObject* dragged = nullptr) {
    PointerEventData d;
    d.Position = screen;
    d.PointerDrag = dragged;
    d.Dragging = dragged != nullptr;
    return d;
  }
};

}  // namespace farm::testing
