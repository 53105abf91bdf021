/*
 * Turns the sorted draw list into frames and connects that work to the app and its scenes. Init
 * reads the settings, attaches the app's renderer and fills the app's hooks; SceneCreated then
 * adds the phase hooks through which FrameHook runs. FrameHook picks the sprite page scale, calls
 * RenderFrame and releases idle pages, while Screenshot calls RenderFrame on its own. Within a
 * frame the batch collects quads and ApplyClip remembers the clip in force, so a change of clip or
 * a direct SDL draw has to flush the batch first to keep the draw order.
 */
#include "platform/render/RenderSystem.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/app/App.h"
#include "platform/app/Settings.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/DrawList.h"
#include "platform/render/Fonts.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {

FARM_REGISTER_MODULE(RenderSystem);

RenderSystem::RenderSystem() { instance_ = this; }

// The instance pointer is cleared only while it still points here, so a render system built later
// stays registered.
RenderSystem::~RenderSystem() {
  Detach();
  if (instance_ == this) instance_ = nullptr;
}

// Returns false with the error set for a malformed canvas size or a missing renderer. The hooks
// are filled last, so a failed Init leaves them untouched.
bool RenderSystem::Init(App& app, std::string& error) {
  const Settings& settings = Settings::Instance();
  Fonts::Instance().SetFontFile(
      settings.GetString("engine.render.font", Fonts::Instance().FontFile()));
  manifestPath_ = settings.GetString("engine.render.sprites", manifestPath_);
  if (const auto* canvas = settings.Find("engine.render.canvas")) {
    // The array and its size are checked before the elements are read; both numbers must be above
    // zero because the design height is later a divisor in PageScaleFor.
    if (!canvas->is_array() || canvas->size() != 2 || !(*canvas)[0].is_number() ||
        !(*canvas)[1].is_number() || (*canvas)[0].get<float>() <= 0 ||
        (*canvas)[1].get<float>() <= 0) {
      error = "the setting engine.render.canvas must be [width, height]";
      return false;
    }
    Canvas::SetDesignSize((*canvas)[0].get<float>(), (*canvas)[1].get<float>());
  }
  pageIdleSeconds_ =
      settings.GetFloat("engine.render.pageIdleSeconds", static_cast<float>(pageIdleSeconds_));
  // The default of 0 means no fixed scale, which lets PageScaleFor work one out from the output
  // height.
  fixedPageScale_ = settings.GetFloat("engine.render.pageScale", 0);
  if (!app.Renderer()) {
    error = "no renderer";
    return false;
  }
  Attach(app.Renderer());
  drawEveryFrame_ = app.DrawsEveryFrame();
  // A window must not wait for a decode; a headless run draws the same frames on every machine.
  SpriteAtlas::Instance().SetAsyncLoading(!app.Headless());

  App::Hooks& hooks = app.GetHooks();
  // This hook and objectToWindow capture this, so they may be called only while the render system
  // lives.
  hooks.screenshot = [this](const std::string& path, std::string& err) {
    return Screenshot(path, err);
  };
  hooks.worldToWindow = [](const Vector3& world, Vector2& pixels) {
    const Camera* camera = Camera::Main();
    if (!camera) return false;
    pixels = camera->WorldToWindowPixels(world);
    return true;
  };
  hooks.objectToWindow = [this](const GameObject& object, Vector2& pixels) {
    return ObjectToWindow(object, pixels);
  };
  return true;
}

// The manifest is loaded for the first scene and kept for later ones. A missing file only logs a
// warning, while a file that exists but does not load fails the scene.
bool RenderSystem::SceneCreated(Scene& scene, std::string& error) {
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  if (!atlas.Loaded()) {
    if (!AssetExists(manifestPath_)) {
      LogWarning("No sprite manifest at {0}: scenes can name no sprites", AssetPath(manifestPath_));
    } else if (std::string err; !atlas.Load(manifestPath_, err)) {
      error = "cannot load the sprite manifest: " + err;
      return false;
    }
  }
  scene.AddPhaseHook(FramePhase::Queue, [] { Overlay::BeginFrame(); });
  scene.AddPhaseHook(FramePhase::Render, [this] { FrameHook(); });
  return true;
}

void RenderSystem::SceneLoaded(Scene&) { firstFrame_ = true; }

namespace {
// A page not drawn for this long while another is being loaded belongs to the screen left
// behind; longer than the gaps between frames of an animation spread over two pages.
constexpr double kLeftBehindSeconds = 0.3;
// Page scales are whole 24ths, so small changes of the window's size keep the pages.
constexpr float kScaleSteps = 24;
}  // namespace

// With an output 540 high, a design height of 1080 and no camera, wanted is 0.5, which is 12 steps
// and gives 12/24. An output of 551 gives about 12.24 steps, rounded up to 13/24, so pages are not
// made smaller than they are shown.
float RenderSystem::PageScaleFor(int outputHeight, float fixedScale) {
  if (fixedScale > 0) return std::min(fixedScale, 1.0f);
  // The larger of the UI's scale and the world's: the camera's pixels a unit over the art's.
  float wanted = outputHeight / Canvas::DesignHeight();
  if (const Camera* camera = Camera::Main()) {
    const float artPpu = SpriteAtlas::Instance().PixelsPerUnit();
    if (artPpu > 0) wanted = std::max(wanted, camera->PixelsPerUnit() / artPpu);
  }
  // Written as a negated test so that NaN, which zero divided by zero gives, also ends up at full
  // scale.
  if (!(wanted > 0)) return 1;
  // The small subtraction keeps a value that float error puts just above a whole step, such as
  // 12.00001, from being rounded up to the next one.
  return std::min(1.0f, std::ceil(wanted * kScaleSteps - 1e-3f) / kScaleSteps);
}

// The page scale is set before anything is drawn so that this frame's draws use it, and pages are
// released after drawing, once the frame has used the ones it needs.
void RenderSystem::FrameHook() {
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  atlas.BeginFrame(Time::RealtimeSinceStartup());
  if (renderer_) {
    int w = 0, h = 0;
    // A zero height or a failed query keeps the previous page scale.
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && h > 0) {
      atlas.SetPageScale(PageScaleFor(h, fixedPageScale_));
    }
  }
  // When frames are not drawn continuously, the hook still updates the page scale and releases
  // pages; drawing then happens through Screenshot or a direct call of RenderFrame.
  if (drawEveryFrame_) {
    if (firstFrame_) {
      // The pages of the first frame are decoded side by side before it is shown.
      atlas.BeginCollect();
      // This pass is not presented. It makes the draws ask for their pages, and the second pass
      // below shows the result.
      RenderFrame(false);
      atlas.LoadCollected();
    }
    RenderFrame(true);
  }
  firstFrame_ = false;
  // A setting of 0 or less turns both releases off. With 5 seconds the left-behind limit is 0.3;
  // with 0.1 it is 0.1 as well, so it never exceeds the idle limit.
  if (pageIdleSeconds_ > 0) {
    atlas.ReleasePagesLeftBehind(std::min(kLeftBehindSeconds, pageIdleSeconds_));
    atlas.ReleaseIdlePages(pageIdleSeconds_);
  }
}

void RenderSystem::Shutdown() {
  Detach();
  Fonts::Instance().Clear();
}

// Attaching the same renderer again keeps its textures and only refreshes the screen size. For a
// different one Detach must run before renderer_ changes, since it returns early when that is
// null.
void RenderSystem::Attach(SDL_Renderer* renderer) {
  if (renderer != renderer_) Detach();
  renderer_ = renderer;
  batch_.SetRenderer(renderer);
  SpriteAtlas::Instance().SetRenderer(renderer);
  if (renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0) Camera::SetScreenSize(w, h);
  }
}

// Can be called repeatedly: Shutdown and the destructor both do, and only the first call after an
// Attach has an effect.
void RenderSystem::Detach() {
  if (!renderer_) return;
  SpriteAtlas::Instance().SetRenderer(nullptr);
  Overlay::ReleaseTextures();
  // From here on RenderTexture::Texture() returns null for every texture made earlier, so its
  // owner no longer uses or destroys it.
  ++epoch_;
  renderer_ = nullptr;
  batch_.SetRenderer(nullptr);
}

// Null means no clip and is stored as a zero rectangle, the form RenderContext::clip uses for
// none.
void RenderSystem::ApplyClip(const SDL_Rect* clip) {
  SDL_Rect want = clip ? *clip : SDL_Rect{0, 0, 0, 0};
  if (clipKnown_ && want.x == clip_.x && want.y == clip_.y && want.w == clip_.w &&
      want.h == clip_.h) {
    return;
  }
  // Quads already queued belong under the old clip, so they must be drawn before SDL gets the new
  // one.
  batch_.Flush();
  SDL_RenderSetClipRect(renderer_, clip);
  clip_ = want;
  clipKnown_ = true;
}

// Returns false when there is no mask or none of it is on the output; RenderFrame then counts the
// renderable as culled. A true result has a width and height of at least 1, so it can't be
// mistaken for the empty rectangle that means no clip.
bool RenderSystem::MaskClip(const Renderable& r, const RenderContext& ctx, SDL_Rect& clip) const {
  const SpriteMask* mask = SpriteMask::For(r.Owner());
  if (!mask) return false;
  Bounds2D b = mask->WorldRect();
  // World y points up and output y down, so the top left pixel comes from the smallest x and the
  // largest y.
  SDL_FPoint a = ctx.WorldToOutput(b.Min.x, b.Max.y);
  SDL_FPoint c = ctx.WorldToOutput(b.Max.x, b.Min.y);
  // Edges are rounded to whole pixels and cut to the output: on one 100 pixels wide, a mask from
  // -5.4 to 120.6 becomes 0 to 100.
  int x0 = std::max(0, static_cast<int>(std::lround(a.x)));
  int y0 = std::max(0, static_cast<int>(std::lround(a.y)));
  int x1 = std::min(ctx.outputWidth, static_cast<int>(std::lround(c.x)));
  int y1 = std::min(ctx.outputHeight, static_cast<int>(std::lround(c.y)));
  if (x1 <= x0 || y1 <= y0) return false;
  clip = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

// Without a main camera the background is black and world renderables are skipped, but the UI and
// overlay passes are still drawn.
void RenderSystem::RenderFrame(bool present) {
  if (!renderer_) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  Camera::SetScreenSize(w, h);

  RenderContext ctx;
  ctx.renderer = renderer_;
  ctx.outputWidth = w;
  ctx.outputHeight = h;
  ctx.batch = &batch_;
  const Camera* camera = Camera::Main();
  Color background{0, 0, 0, 1};
  if (camera) {
    ctx.camera = camera;
    ctx.pixelsPerUnit = camera->PixelsPerUnit();
    Vector3 p = camera->GetTransform().Position();
    ctx.cameraX = p.x;
    ctx.cameraY = p.y;
    background = camera->BackgroundColor;
  }

  stats_ = {};
  batch_.ResetStats();
  // The clip SDL holds from before this frame is not relied on; forgetting it makes the next
  // ApplyClip reach SDL even if the rectangle looks unchanged.
  clipKnown_ = false;
  ApplyClip(nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, ColorByte(background.r), ColorByte(background.g),
                         ColorByte(background.b), 255);
  SDL_RenderClear(renderer_);
  Overlay::ResetDrawn();

  const float width = static_cast<float>(w), height = static_cast<float>(h);
  const std::vector<Renderable*>& list = DrawList::Instance().Sorted();
  for (size_t i = 0; i < list.size(); ++i) {
    Renderable* r = list[i];
    if (!r) continue;  // disabled while drawing
    RenderPass pass = r->Pass();
    if (pass == RenderPass::World) {
      if (!camera) continue;
      Vector2 min, max;
      // A renderable with unknown bounds is not culled here.
      if (r->WorldBounds(min, max)) {
        SDL_FPoint a = ctx.WorldToOutput(min.x, max.y);
        SDL_FPoint b = ctx.WorldToOutput(max.x, min.y);
        // With 100 pixels a unit, the camera at 0 and an output 800 wide, bounds from x 5 to 6
        // start at pixel 900 and are culled. Bounds that just touch an edge are kept.
        if (b.x < 0 || a.x > width || b.y < 0 || a.y > height) {
          ++stats_.culled;
          continue;
        }
      }
    } else if (pass == RenderPass::Overlay && Overlay::LabelCount() > 0) {
      // A mask's clip may still be set from the previous renderable, so it is lifted before labels
      // are drawn. They are offered here with the order and z of the renderable about to be drawn,
      // and once more after the loop.
      ApplyClip(nullptr);
      Overlay::DrawLabels(ctx, false, r->SortingOrder, r->SortZ());
    }
    if (r->DrawnInsideMask()) {
      SDL_Rect clip;
      if (!MaskClip(*r, ctx, clip)) {
        ++stats_.culled;
        continue;
      }
      ApplyClip(&clip);
    } else {
      ApplyClip(nullptr);
    }
    // Copied after ApplyClip, so Draw sees the clip really in force.
    ctx.clip = clip_;
    bool batched = r->UsesBatch();
    if (!batched) batch_.Flush();
    Engine::Guard(r, "Draw", [r, &ctx] { r->Draw(ctx); });
    if (!batched) {
      // Direct SDL calls may have changed the clip and the blend mode.
      clipKnown_ = false;
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    ++stats_.drawn;
  }
  ApplyClip(nullptr);
  Overlay::DrawLabels(ctx, true);
  // Flushed after the last labels and before the draw calls are read, so the count and the
  // presented picture include everything queued.
  batch_.Flush();
  stats_.drawCalls = batch_.DrawCalls();
  if (present) SDL_RenderPresent(renderer_);
}

bool RenderSystem::Screenshot(const std::string& path, std::string& error) {
  if (!renderer_) {
    error = "nothing is drawn";
    return false;
  }
  // A screenshot shows every sprite: pages still missing are loaded first.
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  // The scale is worked out again because the output may have changed since the last frame hook.
  if (int w = 0, h = 0; SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && h > 0) {
    atlas.SetPageScale(PageScaleFor(h, fixedPageScale_));
  }
  const bool async = atlas.AsyncLoading();
  // Loading is made synchronous for this one pass, and the earlier mode is put back right after
  // it.
  atlas.SetAsyncLoading(false);
  // Not presented, because the pixels are read back below and a presented back buffer no longer
  // has reliable contents.
  RenderFrame(false);
  atlas.SetAsyncLoading(async);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Three bytes a pixel with no row padding, matching the pitch of w * 3 used below; the cast
  // comes first so the product is computed as size_t.
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(), w * 3) != 0) {
    error = std::string("cannot read the frame: ") + SDL_GetError();
    return false;
  }
  // The surface borrows the vector's memory instead of copying it, so pixels must outlive the
  // surface.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
  if (!surface) {
    error = std::string("cannot hold the frame: ") + SDL_GetError();
    return false;
  }
  int rc = IMG_SavePNG(surface, path.c_str());
  // Freed before the result is checked, so a failed save does not leak it.
  SDL_FreeSurface(surface);
  if (rc != 0) {
    error = "cannot write " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

bool RenderSystem::ObjectToWindow(const GameObject& object, Vector2& pixels) const {
  const Camera* camera = Camera::Main();
  if (!camera) return false;
  Vector3 world = object.GetTransform().Position();
  // The collider's or sprite's centre replaces x and y only, and z stays the object's own. A
  // SpriteRenderer with no sprite set leaves the object's position in use.
  if (const Collider2D* collider = object.GetComponent<Collider2D>()) {
    Vector2 c = collider->Bounds().Center();
    world = {c.x, c.y, world.z};
  } else if (const SpriteRenderer* sprite = object.GetComponent<SpriteRenderer>();
             sprite && sprite->Sprite) {
    Vector2 c = sprite->Bounds().Center();
    world = {c.x, c.y, world.z};
  }
  pixels = camera->WorldToWindowPixels(world);
  return true;
}

}  // namespace platform
