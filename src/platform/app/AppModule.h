#pragma once
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class App;
class Scene;

// An engine module (drawing, input, audio ...) that the app starts after SDL and the window, and
// that hooks itself into each scene's frame. Modules register from their own .cpp file.
class AppModule {
 public:
  virtual ~AppModule() = default;
  virtual const char* Name() const = 0;
  // Lower runs first.
  virtual int Order() const { return 100; }
  // After SDL, the window and the renderer exist; before settings-dependent code runs. Returning
  // false stops the program with exit status 3 (`error` says why).
  virtual bool Init(App& /*app*/, std::string& /*error*/) { return true; }
  // Before the scene file loads: add phase hooks, services the loader needs (sprite manifest).
  virtual bool SceneCreated(Scene& /*scene*/, std::string& /*error*/) { return true; }
  // After the scene loaded and before it goes live.
  virtual void SceneLoaded(Scene& /*scene*/) {}
  virtual void HandleEvent(const SDL_Event& /*event*/) {}
  virtual void Pause(bool /*paused*/) {}
  virtual void SceneDestroying(Scene& /*scene*/) {}
  virtual void Shutdown() {}
};

using AppModuleFactory = std::function<std::unique_ptr<AppModule>()>;
bool RegisterAppModule(AppModuleFactory factory);
const std::vector<AppModuleFactory>& AppModuleFactories();

#define FARM_REGISTER_MODULE(T)                                                     \
  [[maybe_unused]] static const bool farmModule##T = ::platform::RegisterAppModule( \
      [] { return std::unique_ptr<::platform::AppModule>(new T()); })

}  // namespace platform
