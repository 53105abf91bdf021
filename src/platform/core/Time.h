#pragma once
#include <cstdint>

namespace platform {

// Frame clocks. Windowed: real frame time. Headless: one fixed step drives every clock.
class Time {
 public:
  static float DeltaTime() { return deltaTime_; }
  static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
  static double TimeSinceStart() { return time_; }
  static float CurrentTime() { return static_cast<float>(time_); }
  static double UnscaledTime() { return unscaledTime_; }
  static double RealtimeSinceStartup() { return realtime_; }
  static uint64_t FrameCount() { return frameCount_; }
  static float TimeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

  // Longest scaled step of one frame.
  static constexpr float MaxDeltaTime = 1.0f / 3.0f;

  // Starts a new frame that follows `realDelta` seconds of real (or fixed-step) time.
  static void BeginFrame(double realDelta);
  // While game time stands still (a full-screen ad): real time goes on, game time does not.
  static void SetPaused(bool paused) { paused_ = paused; }
  static bool Paused() { return paused_; }
  static void Reset();

 private:
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline double realtime_ = 0;
  static inline uint64_t frameCount_ = 0;
  static inline float timeScale_ = 1;
  static inline bool paused_ = false;
};

}  // namespace platform
