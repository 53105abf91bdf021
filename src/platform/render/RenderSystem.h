#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/app/AppModule.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Renderable.h"
#include "platform/render/SpriteBatch.h"

namespace platform {

class GameObject;
struct Vector2;

// The drawing module. Each frame it clears to the main camera's background colour and draws the
// draw list (world through the camera, then UI on the design canvas, then the overlay), culling
// world renderables outside the view and clipping masked ones, then presents. It also gives the
// app its screenshot and window-position hooks. Without the app (tests, tools) Attach a renderer
// and call RenderFrame.
class RenderSystem : public AppModule {
 public:
  RenderSystem();
  ~RenderSystem() override;
  // The render system in use, or null.
  static RenderSystem* Instance() { return instance_; }

  const char* Name() const override { return "render"; }
  int Order() const override { return 10; }
  bool Init(App& app, std::string& error) override;
  bool SceneCreated(Scene& scene, std::string& error) override;
  void SceneLoaded(Scene& scene) override;
  void Shutdown() override;

  void Attach(SDL_Renderer* renderer);
  // Releases every texture made with the renderer; call before destroying it.
  void Detach();
  SDL_Renderer* Renderer() const { return renderer_; }
  // Bumps when a renderer is detached: textures made before are gone with it.
  static uint64_t RendererEpoch() { return epoch_; }

  // Draws one frame; presents it when asked.
  void RenderFrame(bool present = true);
  // Draws the current frame again and writes it as a PNG of the output size.
  bool Screenshot(const std::string& path, std::string& error);
  // Window pixels (top-left origin) of an object: its collider's centre, else its sprite's
  // centre, else its position. False without a main camera.
  bool ObjectToWindow(const GameObject& object, Vector2& pixels) const;

  struct FrameStats {
    int drawn = 0;
    int culled = 0;
    int drawCalls = 0;
  };
  const FrameStats& LastFrame() const { return stats_; }

  // The scale sprite pages are made at for an output `outputHeight` pixels high: the larger of
  // its height over the design canvas's and the main camera's pixels a unit over the art's, up
  // to 1, in whole 24ths; `fixedScale` (engine.render.pageScale) wins when above 0.
  static float PageScaleFor(int outputHeight, float fixedScale = 0);

 private:
  void ApplyClip(const SDL_Rect* clip);
  bool MaskClip(const Renderable& r, const RenderContext& ctx, SDL_Rect& clip) const;

  static inline RenderSystem* instance_ = nullptr;
  static inline uint64_t epoch_ = 1;
  std::string manifestPath_ = "sprites.json";
  // The frame hook: draws (when every frame is drawn) and releases pages idle too long.
  void FrameHook();
  bool drawEveryFrame_ = true;
  bool firstFrame_ = true;
  double pageIdleSeconds_ = 5;
  float fixedPageScale_ = 0;
  SDL_Renderer* renderer_ = nullptr;
  SpriteBatch batch_;
  FrameStats stats_;
  SDL_Rect clip_{0, 0, 0, 0};
  bool clipKnown_ = false;
};

}  // namespace platform
