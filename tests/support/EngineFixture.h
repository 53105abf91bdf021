#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "support/GlobalState.h"
#include "support/LogRecorder.h"
#include "support/ScratchFolder.h"

namespace platform::testing {

// The base of every fixture that runs frames: a scene of its own (not live until GoLive), frames
// of a fixed step, and the ways to run the clock on. Global state is reset around every test by
// the test main (ResetGlobalState), so a fixture sets only what it needs and undoes nothing.
//
// The scene is destroyed in TearDown, while the derived fixture's members (fake SDKs, recorders)
// still live; a fixture that overrides TearDown calls EngineFixture::TearDown() last.
class EngineFixture : public ::testing::Test {
 protected:
  // The default frame step.
  static constexpr double Step = 1.0 / 60.0;
  // How long WaitUntil waits for other threads: a guard against a hung test, not a measurement.
  static constexpr std::chrono::seconds kWaitGuard{30};

  EngineFixture() : scene_(std::make_unique<Scene>()) {}
  ~EngineFixture() override { DestroyScene(); }
  void TearDown() override { DestroyScene(); }

  Scene& scene() { return *scene_; }
  // From now on new objects are activated at once.
  void GoLive() { scene_->Go(); }
  // Destroys the scene (running what it queued for the main thread) and starts a fresh one, not
  // live: for the rows of a table that each need a scene of their own.
  void ReplaceScene() {
    DestroyScene();
    scene_ = std::make_unique<Scene>();
  }

  // An object put into the tree with its own active flag already set.
  GameObject* Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    auto g = std::make_unique<GameObject>(name);
    g->SetActive(active);
    return scene_->Adopt(std::move(g), parent);
  }
  // An active object, placed at `position` after it was made (so after its Awake in a live
  // scene).
  GameObject* Make(const std::string& name, GameObject* parent, Vector3 position) {
    GameObject* g = Make(name, parent);
    g->GetTransform().SetPosition(position);
    return g;
  }

  // The step Frame() and the run helpers use.
  void SetFrameStep(double step) { step_ = step; }
  double FrameStep() const { return step_; }

  // One frame, `dt` seconds of real (and, unless paused or scaled, game) time after the last.
  void Frame(double dt) {
    Time::BeginFrame(dt);
    scene_->RunFrame();
  }
  void Frame() { Frame(step_); }
  void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  void Frames(int n) { Frames(n, step_); }
  // Frames until `seconds` of game time have passed since the call.
  void RunFor(double seconds, double dt) {
    double end = Time::TimeSinceStart() + seconds - 1e-9;
    while (Time::TimeSinceStart() < end) Frame(dt);
  }
  void RunFor(double seconds) { RunFor(seconds, step_); }
  // Frames until `seconds` of real time have passed since the call (game time may stand still).
  void RunForRealTime(double seconds, double dt) {
    double end = Time::RealtimeSinceStartup() + seconds - 1e-9;
    while (Time::RealtimeSinceStartup() < end) Frame(dt);
  }
  void RunForRealTime(double seconds) { RunForRealTime(seconds, step_); }
  // Frames until `done` holds, at most `limit`: the number of frames run, or -1.
  template <typename F>
  int RunUntil(F done, int limit = 3000) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (done()) return i;
    }
    return -1;
  }
  // Frames with a short sleep between them, for work on other threads (requests, decoders),
  // until `done` holds; false when the guard ran out.
  template <typename F>
  bool WaitUntil(F done, std::chrono::milliseconds guard = kWaitGuard) {
    auto until = std::chrono::steady_clock::now() + guard;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  static double Now() { return Time::TimeSinceStart(); }

  std::unique_ptr<Scene> scene_;

 private:
  void DestroyScene() {
    scene_.reset();
    MainThread::RunQueued();
  }

  double step_ = Step;
};

// Counts the calls of an event list.
struct Counter {
  int calls = 0;
  void Hook(Event<>& e) {
    e.AddListener([this] { ++calls; });
  }
};

// Engine faults logged and skipped for one scope (the game's own behaviour) instead of failing
// the test.
class NonFatalFaults {
 public:
  NonFatalFaults() : was_(Engine::FaultsFatal()) { Engine::SetFaultsFatal(false); }
  ~NonFatalFaults() { Engine::SetFaultsFatal(was_); }
  NonFatalFaults(const NonFatalFaults&) = delete;
  NonFatalFaults& operator=(const NonFatalFaults&) = delete;

 private:
  bool was_;
};

}  // namespace platform::testing

// The game's tests reach the support under their own testing namespace.
namespace farm::testing {
using platform::testing::Counter;
using platform::testing::EngineFixture;
using platform::testing::LogRecorder;
using platform::testing::NonFatalFaults;
using platform::testing::ScratchFolder;
}  // namespace farm::testing
