#pragma once
#include <SDL.h>

#include <chrono>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/AppModule.h"
#include "platform/core/Math.h"

namespace platform {

class Scene;
class GameObject;
class ScriptRunner;
class Monkey;

struct AppOptions {
  bool headless = false;
  std::optional<double> seconds;
  std::optional<long> frames;
  double step = 1.0 / 60.0;
  std::optional<uint64_t> seed;
  std::string dataDir;
  std::string assets;
  std::string scene = "scenes/game.json";
  bool sceneGiven = false;
  std::vector<std::string> sets;
  std::string script;
  // Random play by pointer with this seed instead of a script; its actions go to monkeyRecord
  // as a play script when that is set.
  std::optional<uint64_t> monkey;
  std::string monkeyRecord;
  // What the monkey learnt about the game over earlier starts: read, then written at the end.
  std::string monkeyMemory;
  std::string trace;
  std::string screenshot;
  bool offline = false;
  // Headless runs draw only for screenshots unless this is set.
  bool drawFrames = false;
  // "software", "opengl", or empty: the software renderer headless, the accelerated one in a
  // window. Headless, opengl draws on the offscreen video driver (EGL, no display needed).
  std::string renderer;
  bool dumpScene = false;
  bool listTypes = false;
  bool fullscreen = false;
  int windowWidth = 1280;
  int windowHeight = 720;
};

// Limits of the command line's values.
constexpr double kMaxRunSeconds = 1.0e7;  // --seconds, about four months
constexpr double kMaxRunFrames = 1.0e10;  // --frames
constexpr double kMinStep = 1.0e-4;       // --step, up to 1 s
constexpr int kMinWindowSide = 16;        // --window, each side
constexpr int kMaxWindowSide = 16384;

// Parses the command line; returns a short error text for a usage error. Numbers are whole
// strings, finite and within the limits above.
std::string ParseCommandLine(int argc, char** argv, AppOptions& options, bool& showHelp);
// Makes the folder of an output file (a screenshot) when it is missing; false with `why` when
// that fails or `path` is a folder.
bool PrepareOutputFile(const std::string& path, std::string& why);
const char* UsageText();

// The program: command line, SDL, window or headless, the scene, the frame loop, the script.
class App {
 public:
  static int Main(int argc, char** argv);
  static App* Instance() { return instance_; }

  const AppOptions& Options() const { return options_; }
  bool Headless() const { return options_.headless; }
  // Every frame is drawn in a window; headless only with --draw-frames.
  bool DrawsEveryFrame() const { return !options_.headless || options_.drawFrames; }
  SDL_Window* Window() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  Scene* CurrentScene() const { return scene_.get(); }
  AppModule* FindModule(std::string_view name) const;

  // Ends the run after this frame.
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return quit_; }

  // Services modules provide to the script runner and the tools.
  struct Hooks {
    // A pointer at window pixels (top-left origin), pressed or not.
    std::function<void(Vector2 pixels, bool down)> pointer;
    // Window pixels (top-left origin) of an object's collider centre, or of its position.
    std::function<bool(const GameObject& object, Vector2& pixels)> objectToWindow;
    // Window pixels (top-left origin) of a world point.
    std::function<bool(const Vector3& world, Vector2& pixels)> worldToWindow;
    // Writes a PNG of the current frame.
    std::function<bool(const std::string& path, std::string& error)> screenshot;
    // The object a touch at window pixels (top-left origin) would reach first, or null.
    std::function<GameObject*(Vector2 pixels)> hitTest;
    // The object the pointer holds (pressed or dragged since its press), or null.
    std::function<GameObject*()> held;
  };
  Hooks& GetHooks() { return hooks_; }
  Vector2 WindowSize() const;

 private:
  // Everything up to the first frame; `running` is set when the frame loop is to follow.
  int Run(int argc, char** argv, bool& running);
  int Setup();
  // The frame loop in three parts, so that the browser can run one frame at a time: the script
  // and the scene's start; one frame (false once the run is over); the exit code and what the
  // command line asked for at the end.
  int StartLoop();
  bool Frame();
  int FinishLoop();
  void Teardown();
  void PumpEvents();
  void SetPaused(bool paused);
  // Trace lines: "startup" once after the first frame, then "frame" with its times.
  void TraceFrame(double dt, std::chrono::steady_clock::duration work);

  static inline App* instance_ = nullptr;
  AppOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<std::unique_ptr<AppModule>> modules_;
  std::unique_ptr<Scene> scene_;
  Hooks hooks_;
  bool quit_ = false;
  int exitCode_ = 0;
  bool paused_ = false;
  int logListener_ = 0;
  std::chrono::steady_clock::time_point started_{};
  bool startupTraced_ = false;
  std::string drawing_;  // the renderer and video driver in use, logged as the run starts
  // The loop's state between frames.
  std::unique_ptr<ScriptRunner> script_;
  std::unique_ptr<Monkey> monkey_;
  std::unique_ptr<std::ofstream> record_;  // the monkey's play, when asked for
  std::chrono::steady_clock::time_point lastFrame_{};
  bool scriptDone_ = true;
  int loopCode_ = 0;
};

}  // namespace platform
