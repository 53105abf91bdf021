#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Random.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/PointerInput.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"
#include "shell/SoundManager.h"

namespace farm::testing {

// Every log line while alive, with the game time it was written at.
class LogLines {
 public:
  struct Line {
    std::string text;
    double time;
  };
  LogLines() {
    id_ = AddLogListener([this](LogLevel, std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.push_back({std::string(text), Time::TimeSinceStart()});
    });
  }
  ~LogLines() { RemoveLogListener(id_); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  int Count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : lines_) n += l.text == line ? 1 : 0;
    return n;
  }
  bool Has(const std::string& line) const { return Count(line) > 0; }
  // Game time of the first line equal to `line`, or -1.
  double TimeOf(const std::string& line) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_) {
      if (l.text == line) return l.time;
    }
    return -1;
  }
  // Sounds asked of a sound manager that holds no clips, in order.
  std::vector<std::string> Sounds() const {
    static const std::string head = "Clip with name \" ", tail = " \" not found)";
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_) {
      if (l.text.starts_with(head) && l.text.ends_with(tail)) {
        out.push_back(l.text.substr(head.size(), l.text.size() - head.size() - tail.size()));
      }
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  int id_ = 0;
};

// A live scene of its own per test: fixed clock, animation, a 1920x1080 main camera at the origin
// (540 pixels a world unit), 2D triggers, the pointer, the game manager and a sound manager without
// clips (so every sound asked for shows in the log).
class FrameworkTest : public ::testing::Test {
 protected:
  static constexpr double Step = 1.0 / 60.0;

  FrameworkTest() {
    Time::Reset();
    Random::Seed(11);
    GeneralSettings::IsBlockInput = false;
    GeneralSettings::ScreenDifference = 1.0f;
    Physics2D::Reset();
    PointerInput::Reset();
    NewScene();
  }
  // A fresh scene and clock (for each row of a table).
  void NewScene() {
    scene_.reset();
    Time::Reset();
    GeneralSettings::IsBlockInput = false;
    Physics2D::Reset();
    PointerInput::Reset();
    scene_ = std::make_unique<Scene>();
    Physics2D::Install(*scene_);
    PointerInput::Install(*scene_);
    AnimationSystem::Install(*scene_);
    Camera::SetScreenSize(1920, 1080);
    Make("Main Camera")->AddComponent<Camera>();
    auto* sounds = Make("Sound")->AddComponent<SoundManager>();
    Make("GameManager")->AddComponent<GameManager>()->SoundManagerRef = sounds;
    scene_->Go();
    Frame();
  }
  ~FrameworkTest() override {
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

  // Loads scene-file text and wakes it; fails the test on errors.
  void Load(const std::string& text) {
    std::vector<LoadError> errors;
    bool ok = SceneLoader::LoadText(*scene_, text, "test.json", errors);
    ASSERT_TRUE(ok) << SceneLoader::FormatErrors(errors);
    scene_->Go();
  }
  template <typename T>
  T* Find(const std::string& path) {
    GameObject* g = scene_->Find(path);
    EXPECT_NE(g, nullptr) << path;
    return g ? g->GetComponent<T>() : nullptr;
  }

  void Frame(double dt = Step) {
    Time::BeginFrame(dt);
    scene_->RunFrame();
  }
  void Frames(int n, double dt = Step) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // Frames until `seconds` of game time have passed since the call.
  void RunFor(double seconds) {
    double end = Time::TimeSinceStart() + seconds - 1e-9;
    while (Time::TimeSinceStart() < end) Frame();
  }
  // Frames until `done` holds, at most `limit`; the number run, or -1.
  template <typename F>
  int FramesUntil(F done, int limit = 3000) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (done()) return i;
    }
    return -1;
  }
  static double Now() { return Time::TimeSinceStart(); }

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
