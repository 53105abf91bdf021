#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include "support/LogRecorder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace platform::testing {

// What the probes saw, in order: "Object.Call".
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}
inline void Note(const std::string& entry) { Journal().push_back(entry); }

// Journal entries that start with `prefix` (an object name, say).
inline std::vector<std::string> JournalOf(const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& e : Journal()) {
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  }
  return out;
}

// Records each lifecycle call as "<label>.<Call>" and runs an optional hook after it.
class Probe : public Component {
 public:
  std::string label;  // the object's name when empty
  std::function<void(Probe&)> onAwake, onEnable, onStart, onUpdate, onDisable, onDestroy;
  int updates = 0;

  std::string Label() const { return label.empty() ? Owner().Name : label; }
  void Awake() override { Call("Awake", onAwake); }
  void OnEnable() override { Call("OnEnable", onEnable); }
  void Start() override { Call("Start", onStart); }
  void Update() override {
    ++updates;
    Call("Update", onUpdate);
  }
  void OnDisable() override { Call("OnDisable", onDisable); }
  void OnDestroy() override { Call("OnDestroy", onDestroy); }
  void OnApplicationPause(bool paused) override { Note(Label() + (paused ? ".Pause" : ".Resume")); }
  void OnApplicationQuit() override { Note(Label() + ".Quit"); }

 private:
  void Call(const char* what, const std::function<void(Probe&)>& hook) {
    Note(Label() + "." + what);
    if (hook) hook(*this);
  }
};

using LogRecorder = platform::testsupport::LogRecorder;

// Makes engine faults non-fatal for one test (the game's own setting), then restores them.
class NonFatalFaults {
 public:
  NonFatalFaults() : was_(Engine::FaultsFatal()) { Engine::SetFaultsFatal(false); }
  ~NonFatalFaults() { Engine::SetFaultsFatal(was_); }

 private:
  bool was_;
};

// A fresh folder under the system temp folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "farm-core-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream(*this / name, std::ios::binary | std::ios::trunc) << text;
    return *this / name;
  }

 private:
  std::string path_;
};

// A scene of its own per test, a fresh clock and an empty journal.
class CoreTest : public ::testing::Test {
 protected:
  CoreTest() {
    Time::Reset();
    Journal().clear();
    scene_ = std::make_unique<Scene>();
  }
  ~CoreTest() override {
    scene_.reset();
    MainThread::RunQueued();
    Time::Reset();
  }

  Scene& scene() { return *scene_; }
  // A live scene: objects made from now on are activated at once.
  void GoLive() { scene_->Go(); }

  // An object put into the tree with its own active flag already set.
  GameObject* Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    auto g = std::make_unique<GameObject>(name);
    g->SetActive(active);
    return scene_->Adopt(std::move(g), parent);
  }
  Probe* MakeProbe(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject* g = Make(name, parent, active);
    return g->AddComponent<Probe>();
  }

  // One frame after `dt` seconds.
  void Frame(double dt = 1.0 / 60.0) {
    Time::BeginFrame(dt);
    scene_->RunFrame();
  }
  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }

  std::unique_ptr<Scene> scene_;
};

}  // namespace platform::testing
