#pragma once
#include <gtest/gtest.h>

#include <functional>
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
#include "support/EngineFixture.h"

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

// A scene of its own per test (not live until GoLive) and an empty journal.
class CoreTest : public EngineFixture {
 protected:
  CoreTest() { Journal().clear(); }

  Probe* MakeProbe(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject* g = Make(name, parent, active);
    return g->AddComponent<Probe>();
  }
};

}  // namespace platform::testing
