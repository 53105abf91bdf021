#pragma once
#include <gtest/gtest.h>

#include <string>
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
#include "support/EngineFixture.h"

namespace farm::testing {

// Sounds asked of a sound manager that holds no clips, in order, from the lines it logged.
inline std::vector<std::string> SoundsAsked(const LogRecorder& log) {
  static const std::string head = "Clip with name \" ", tail = " \" not found)";
  std::vector<std::string> out;
  for (auto& l : log.Lines()) {
    if (l.text.starts_with(head) && l.text.ends_with(tail)) {
      out.push_back(l.text.substr(head.size(), l.text.size() - head.size() - tail.size()));
    }
  }
  return out;
}

// A live scene of its own per test: fixed clock, animation, a 1920x1080 main camera at the origin
// (540 pixels a world unit), 2D triggers, the pointer, the game manager and a sound manager without
// clips (so every sound asked for shows in the log).
class FrameworkTest : public EngineFixture {
 protected:
  FrameworkTest() {
    Random::Seed(11);
    NewScene();
  }
  // A fresh scene and clock (for each row of a table).
  void NewScene() {
    ReplaceScene();
    Time::Reset();
    GeneralSettings::IsBlockInput = false;
    Physics2D::Reset();
    PointerInput::Reset();
    Physics2D::Install(scene());
    PointerInput::Install(scene());
    AnimationSystem::Install(scene());
    Camera::SetScreenSize(1920, 1080);
    Make("Main Camera")->AddComponent<Camera>();
    auto* sounds = Make("Sound")->AddComponent<SoundManager>();
    Make("GameManager")->AddComponent<GameManager>()->SoundManagerRef = sounds;
    GoLive();
    Frame();
  }

  // Loads scene-file text and wakes it; fails the test on errors.
  void Load(const std::string& text) {
    std::vector<LoadError> errors;
    bool ok = SceneLoader::LoadText(scene(), text, "test.json", errors);
    ASSERT_TRUE(ok) << SceneLoader::FormatErrors(errors);
    GoLive();
  }
  template <typename T>
  T* Find(const std::string& path) {
    GameObject* g = scene().Find(path);
    EXPECT_NE(g, nullptr) << path;
    return g ? g->GetComponent<T>() : nullptr;
  }
};

}  // namespace farm::testing
