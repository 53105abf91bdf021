/*
 * Turns SDL mouse and touch events into pointer samples in output pixels, and fills the app hooks
 * through which scripts feed and query the same pointer. Init stores the app that the pixel
 * conversions read. Events only queue samples; they are handled in the scene's input phase, which
 * SceneCreated hooks up. One finger at a time is followed, its id kept in finger_ from touch down
 * to touch up.
 */
#include <SDL.h>

#include <optional>

#include "platform/app/App.h"
#include "platform/app/AppModule.h"
#include "platform/app/Settings.h"
#include "platform/core/Scene.h"
#include "platform/input/PointerInput.h"

namespace platform {
namespace {

// Feeds SDL mouse and touch events and the play script into the pointer, and places script
// targets on screen.
class InputModule : public AppModule {
 public:
  const char* Name() const override { return "input"; }

  bool Init(App& app, std::string& error) override {
    // Checked here because DragThreshold would quietly turn a missing or negative setting into 0.
    const nlohmann::json* t = Settings::Instance().Find("input.dragThreshold");
    if (!t || !t->is_number() || t->get<double>() < 0) {
      error =
          "cannot load the setting input.dragThreshold: a number of pixels, 0 or more, is "
          "required in settings/input.json";
      return false;
    }
    app_ = &app;
    app.GetHooks().pointer = [](Vector2 pixels, bool down) {
      PointerInput::Feed(pixels, down, PointerSource::Script);
    };
    app.GetHooks().objectToWindow = [](const GameObject& object, Vector2& pixels) {
      return PointerInput::ObjectToWindow(object, pixels);
    };
    app.GetHooks().hitTest = [](Vector2 pixels) {
      return PointerInput::HitTest(PointerInput::ToBottomLeft(pixels));
    };
    app.GetHooks().held = [] { return PointerInput::Held(); };
    return true;
  }

  bool SceneCreated(Scene& scene, std::string&) override {
    // Reset drops samples and targets left from before. With finger_ empty, a finger still down is
    // no longer followed: its motion and lift are ignored until a new touch.
    PointerInput::Reset();
    finger_.reset();
    PointerInput::Install(scene);
    return true;
  }

  void SceneDestroying(Scene&) override { PointerInput::Reset(); }

  void HandleEvent(const SDL_Event& ev) override {
    switch (ev.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // SDL can also report a touch as a mouse event; taking both would queue two presses for
        // one touch.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return;
        if (ev.type == SDL_MOUSEBUTTONDOWN) {
          PointerInput::Press(MousePixels(ev.button.x, ev.button.y), PointerSource::Mouse);
        } else {
          PointerInput::Release(MousePixels(ev.button.x, ev.button.y), PointerSource::Mouse);
        }
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
        PointerInput::Move(MousePixels(ev.motion.x, ev.motion.y), PointerSource::Mouse);
        break;
      case SDL_FINGERDOWN:
        // The reverse case, a mouse reported as touch, is skipped too, as is a second finger while
        // one is followed.
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || finger_) return;
        finger_ = ev.tfinger.fingerId;
        PointerInput::Press(FingerPixels(ev.tfinger.x, ev.tfinger.y), PointerSource::Touch);
        break;
      case SDL_FINGERMOTION:
        // An empty optional differs from any id, so this also drops motion when no finger is
        // followed.
        if (finger_ != ev.tfinger.fingerId) return;
        PointerInput::Move(FingerPixels(ev.tfinger.x, ev.tfinger.y), PointerSource::Touch);
        break;
      case SDL_FINGERUP:
        if (finger_ != ev.tfinger.fingerId) return;
        finger_.reset();
        PointerInput::Release(FingerPixels(ev.tfinger.x, ev.tfinger.y), PointerSource::Touch);
        break;
      default:
        break;
    }
  }

 private:
  // Output pixels per window coordinate (they differ on high-density screens).
  Vector2 Scale() const {
    // With a window 800 wide and an output of 1600 the factor is 2, so mouse x 100 becomes 200. An
    // unknown size gives 1, which also avoids dividing by zero.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    if (app_ && app_->Window()) SDL_GetWindowSize(app_->Window(), &ww, &wh);
    if (app_ && app_->Renderer()) SDL_GetRendererOutputSize(app_->Renderer(), &ow, &oh);
    if (ww <= 0 || wh <= 0 || ow <= 0 || oh <= 0) return {1, 1};
    return {static_cast<float>(ow) / ww, static_cast<float>(oh) / wh};
  }
  Vector2 MousePixels(int x, int y) const {
    Vector2 k = Scale();
    return {x * k.x, y * k.y};
  }
  Vector2 FingerPixels(float x, float y) const {
    // SDL gives finger positions as fractions of the window, so they are multiplied by the output
    // size without Scale().
    int ow = 0, oh = 0;
    if (app_ && app_->Renderer()) SDL_GetRendererOutputSize(app_->Renderer(), &ow, &oh);
    return {x * ow, y * oh};
  }

  App* app_ = nullptr;
  std::optional<SDL_FingerID> finger_;
};

}  // namespace

FARM_REGISTER_MODULE(InputModule);

}  // namespace platform
