#pragma once
#include <functional>
#include <string>

#include "shell/Common.h"

namespace farm {

// A retry after TIMER seconds of real (unscaled) time, on a scene object of its own: it runs its
// action once and destroys its object.
class RecreateTimer : public Component {
 public:
  static constexpr float TIMER = 40;
  float currentTime = 0;
  std::function<void()> timerEnd;
  // What the action does, for the log line.
  std::string timerEndText;

  void Initialize(std::function<void()> onTimerEnd, std::string text = "action");
  void Update() override;
  virtual float Duration() const { return TIMER; }

  // A new root object named after the timer type, with a timer of type T running `action`.
  // Null when there is no scene.
  template <typename T>
  static T* Start(std::function<void()> action, std::string text) {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    GameObject* g = scene->CreateObject(T::ObjectName);
    T* timer = g->AddComponent<T>();
    timer->Initialize(std::move(action), std::move(text));
    return timer;
  }

  static constexpr const char* ObjectName = "RecreateTimer";
  static void Describe(Schema<RecreateTimer>& s);

 private:
  bool fired_ = false;
};

// The interstitial retry: 20 s.
class RecreateTimerIS : public RecreateTimer {
 public:
  static constexpr float TIMER = 20;
  float Duration() const override { return TIMER; }

  static constexpr const char* ObjectName = "RecreateTimerIS";
  static void Describe(Schema<RecreateTimerIS>& s);
};

}  // namespace farm
