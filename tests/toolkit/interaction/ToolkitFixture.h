#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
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

namespace farm::testing {

// Every log line while alive.
class LogLines {
 public:
  LogLines() {
    id_ = AddLogListener([this](LogLevel, std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~LogLines() { RemoveLogListener(id_); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  bool Has(const std::string& line) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }
  int Count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : lines_) n += l == line ? 1 : 0;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int id_ = 0;
};

// A live scene of its own per test with a fixed clock, a 1920x1080 main camera at the origin
// (540 pixels a world unit, so the screen centre is world (0, 0)), 2D triggers and the pointer.
class ToolkitTest : public ::testing::Test {
 protected:
  static constexpr double Step = 1.0 / 60.0;
  static constexpr float Width = 1920, Height = 1080, PixelsPerUnit = 540;

  ToolkitTest() {
    Time::Reset();
    GeneralSettings::IsBlockInput = false;
    GeneralSettings::ScreenDifference = 1.0f;
    Physics2D::Reset();
    PointerInput::Reset();
    scene_ = std::make_unique<Scene>();
    Physics2D::Install(*scene_);
    PointerInput::Install(*scene_);
    Camera::SetScreenSize(static_cast<int>(Width), static_cast<int>(Height));
    GameObject* cam = Make("Main Camera");
    cam->AddComponent<Camera>();
    Make("GameManager")->AddComponent<GameManager>();
    scene_->Go();
    Frame();
  }
  ~ToolkitTest() override {
    scene_.reset();
    MainThread::RunQueued();
    PointerInput::Reset();
    Physics2D::Reset();
    GeneralSettings::IsBlockInput = false;
    GeneralSettings::ScreenDifference = 1.0f;
    Time::Reset();
  }

  Scene& scene() { return *scene_; }

  GameObject* Make(const std::string& name, GameObject* parent = nullptr, Vector3 position = {}) {
    GameObject* g = scene_->CreateObject(name, parent);
    g->GetTransform().SetPosition(position);
    return g;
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
    bool ok = SceneLoader::LoadText(*scene_, text, "test.json", errors);
    ASSERT_TRUE(ok) << SceneLoader::FormatErrors(errors);
    scene_->Go();  // wakes what was loaded
  }

  void Frame(double dt = Step) {
    Time::BeginFrame(dt);
    scene_->RunFrame();
  }
  void Frames(int n, double dt = Step) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // Frames until `done` holds, at most `limit`; the number run, or -1.
  template <typename F>
  int FramesUntil(F done, int limit = 2000) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (done()) return i;
    }
    return -1;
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

  std::unique_ptr<Scene> scene_;
};

// Counts the calls of an event list.
struct Counter {
  int calls = 0;
  void Hook(Event<>& e) {
    e.AddListener([this] { ++calls; });
  }
};

}  // namespace farm::testing
