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

RenderSystem::~RenderSystem() {
  Detach();
  if (instance_ == this) instance_ = nullptr;
}

bool RenderSystem::Init(App& app, std::string& error) {
  const Settings& settings = Settings::Instance();
  Fonts::Instance().SetFontFile(
      settings.GetString("engine.render.font", Fonts::Instance().FontFile()));
  manifestPath_ = settings.GetString("engine.render.sprites", manifestPath_);
  if (const auto* canvas = settings.Find("engine.render.canvas")) {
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
  fixedPageScale_ = settings.GetFloat("engine.render.pageScale", 0);
  SetDamageTracking(settings.GetBool("engine.render.damageTracking", true));
  checkDamage_ = settings.GetBool("engine.render.checkDamage", false);
  if (!app.Renderer()) {
    error = "no renderer";
    return false;
  }
  Attach(app.Renderer());
  drawEveryFrame_ = app.DrawsEveryFrame();
  // A window must not wait for a decode; a headless run draws the same frames on every machine.
  SpriteAtlas::Instance().SetAsyncLoading(!app.Headless());

  App::Hooks& hooks = app.GetHooks();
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

void RenderSystem::SceneLoaded(Scene&) {
  firstFrame_ = true;
  damage_.Invalidate();
}

namespace {
// A page not drawn for this long while another is being loaded belongs to the screen left
// behind; longer than the gaps between frames of an animation spread over two pages.
constexpr double kLeftBehindSeconds = 0.3;
// Page scales are whole 24ths, so small changes of the window's size keep the pages.
constexpr float kScaleSteps = 24;
}  // namespace

float RenderSystem::PageScaleFor(int outputHeight, float fixedScale) {
  if (fixedScale > 0) return std::min(fixedScale, 1.0f);
  // The larger of the UI's scale and the world's: the camera's pixels a unit over the art's.
  float wanted = outputHeight / Canvas::DesignHeight();
  if (const Camera* camera = Camera::Main()) {
    const float artPpu = SpriteAtlas::Instance().PixelsPerUnit();
    if (artPpu > 0) wanted = std::max(wanted, camera->PixelsPerUnit() / artPpu);
  }
  if (!(wanted > 0)) return 1;
  return std::min(1.0f, std::ceil(wanted * kScaleSteps - 1e-3f) / kScaleSteps);
}

void RenderSystem::FrameHook() {
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  atlas.BeginFrame(Time::RealtimeSinceStartup());
  if (renderer_) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && h > 0) {
      atlas.SetPageScale(PageScaleFor(h, fixedPageScale_));
    }
  }
  if (drawEveryFrame_) {
    if (firstFrame_) {
      // The pages of the first frame are decoded side by side before it is shown.
      atlas.BeginCollect();
      RenderFrame(false);
      atlas.LoadCollected();
    }
    RenderFrame(true);
  }
  firstFrame_ = false;
  if (pageIdleSeconds_ > 0) {
    atlas.ReleasePagesLeftBehind(std::min(kLeftBehindSeconds, pageIdleSeconds_));
    atlas.ReleaseIdlePages(pageIdleSeconds_);
  }
}

void RenderSystem::Shutdown() {
  if (checkDamage_) {
    LogInfo("Damage check: {0} frames drawn in part, {1} of them differ from a whole redraw",
            check_.frames, check_.differing);
  }
  Detach();
  Fonts::Instance().Clear();
}

void RenderSystem::Attach(SDL_Renderer* renderer) {
  if (renderer != renderer_) Detach();
  renderer_ = renderer;
  batch_.SetRenderer(renderer);
  copies_.SetRenderer(renderer);
  damage_.Invalidate();
  SpriteAtlas::Instance().SetRenderer(renderer);
  if (renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0) Camera::SetScreenSize(w, h);
  }
}

void RenderSystem::Detach() {
  if (!renderer_) return;
  SpriteAtlas::Instance().SetRenderer(nullptr);
  Overlay::ReleaseTextures();
  copies_.SetRenderer(nullptr);
  ++epoch_;
  renderer_ = nullptr;
  batch_.SetRenderer(nullptr);
  damage_.Invalidate();
}

void RenderSystem::ApplyClip(const SDL_Rect* clip) {
  SDL_Rect want = clip ? *clip : SDL_Rect{0, 0, 0, 0};
  if (clipKnown_ && want.x == clip_.x && want.y == clip_.y && want.w == clip_.w &&
      want.h == clip_.h) {
    return;
  }
  batch_.Flush();
  SDL_RenderSetClipRect(renderer_, clip);
  clip_ = want;
  clipKnown_ = true;
}

bool RenderSystem::MaskClip(const Renderable& r, const RenderContext& ctx, SDL_Rect& clip) const {
  const SpriteMask* mask = SpriteMask::For(r.Owner());
  if (!mask) return false;
  Bounds2D b = mask->WorldRect();
  SDL_FPoint a = ctx.WorldToOutput(b.Min.x, b.Max.y);
  SDL_FPoint c = ctx.WorldToOutput(b.Max.x, b.Min.y);
  int x0 = std::max(0, static_cast<int>(std::lround(a.x)));
  int y0 = std::max(0, static_cast<int>(std::lround(a.y)));
  int x1 = std::min(ctx.outputWidth, static_cast<int>(std::lround(c.x)));
  int y1 = std::min(ctx.outputHeight, static_cast<int>(std::lround(c.y)));
  if (x1 <= x0 || y1 <= y0) return false;
  clip = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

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
  const SDL_Color clearColor{ColorByte(background.r), ColorByte(background.g),
                             ColorByte(background.b), 255};

  stats_ = {};
  batch_.ResetStats();
  const std::vector<Renderable*>& list = DrawList::Instance().Sorted();
  // The software renderer keeps the last frame's pixels: its frames are recorded and only what
  // changed is drawn. Direct SDL calls cannot be recorded.
  bool record = batch_.Software() && damageTracking_;
  for (size_t i = 0; record && i < list.size(); ++i) {
    if (list[i] && !list[i]->UsesBatch()) record = false;
  }
  if (record) {
    batch_.BeginRecord();
  } else {
    damage_.Invalidate();
    clipKnown_ = false;
    ApplyClip(nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, 255);
    SDL_RenderClear(renderer_);
  }
  Overlay::ResetDrawn();

  // Labels have no renderable: they are numbered apart.
  uint64_t labelOwner = ~uint64_t{0};
  auto drawLabels = [&](bool all, int order, float z) {
    SetClip(nullptr);
    batch_.SetOwner(labelOwner--);
    Overlay::DrawLabels(ctx, all, order, z);
  };
  const float width = static_cast<float>(w), height = static_cast<float>(h);
  for (size_t i = 0; i < list.size(); ++i) {
    Renderable* r = list[i];
    if (!r) continue;  // disabled while drawing
    RenderPass pass = r->Pass();
    if (pass == RenderPass::World) {
      if (!camera) continue;
      Vector2 min, max;
      if (r->WorldBounds(min, max)) {
        SDL_FPoint a = ctx.WorldToOutput(min.x, max.y);
        SDL_FPoint b = ctx.WorldToOutput(max.x, min.y);
        if (b.x < 0 || a.x > width || b.y < 0 || a.y > height) {
          ++stats_.culled;
          continue;
        }
      }
    } else if (pass == RenderPass::Overlay && Overlay::LabelCount() > 0) {
      drawLabels(false, r->SortingOrder, r->SortZ());
    }
    if (r->DrawnInsideMask()) {
      SDL_Rect clip;
      if (!MaskClip(*r, ctx, clip)) {
        ++stats_.culled;
        continue;
      }
      SetClip(&clip);
    } else {
      SetClip(nullptr);
    }
    ctx.clip = record ? recordClip_ : clip_;
    bool batched = r->UsesBatch();
    if (!batched) batch_.Flush();
    batch_.SetOwner(r->registration_);
    Engine::Guard(r, "Draw", [r, &ctx] { r->Draw(ctx); });
    if (!batched) {
      // Direct SDL calls may have changed the clip and the blend mode.
      clipKnown_ = false;
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    ++stats_.drawn;
  }
  drawLabels(true, 0, 0);
  if (record) DrawRecorded(w, h, ctx, clearColor);
  ApplyClip(nullptr);
  batch_.Flush();
  stats_.drawCalls = batch_.DrawCalls();
  if (present) SDL_RenderPresent(renderer_);
}

void RenderSystem::SetClip(const SDL_Rect* clip) {
  if (batch_.Recording()) {
    recordClip_ = clip ? *clip : SDL_Rect{0, 0, 0, 0};
    batch_.SetRecordClip(recordClip_);
  } else {
    ApplyClip(clip);
  }
}

namespace {
bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return false;
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}
}  // namespace

void RenderSystem::DrawRecorded(int w, int h, const RenderContext& ctx, SDL_Color clearColor) {
  std::vector<RecordedQuad>& quads = batch_.EndRecord(w, h);
  for (RecordedQuad& q : quads) copies_.Substitute(q, batch_);
  const FrameView view{w, h, ctx.pixelsPerUnit, ctx.cameraX, ctx.cameraY, clearColor};
  bool partial = damage_.Compute(quads, view, damageRects_);
  if (partial) partial = KeepStretchedCopiesWhole(quads, w, h);
  clipKnown_ = false;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, 255);
  if (!partial) {
    ApplyClip(nullptr);
    SDL_RenderClear(renderer_);
    DrawQuads(quads, nullptr);
    stats_.damagedPixels = w * h;
  } else {
    for (const SDL_Rect& area : damageRects_) {
      ApplyClip(&area);
      // Cleared as a whole frame clears: the background's own pixels, not blended.
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRect(renderer_, &area);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      DrawQuads(quads, &area);
      stats_.damagedPixels += area.w * area.h;
    }
  }
  stats_.wholeFrame = !partial;
  damage_.Keep(quads, view);
  if (partial && checkDamage_) CheckAgainstWholeFrame(w, h, clearColor);
  copies_.EndFrame();
}

void RenderSystem::CheckAgainstWholeFrame(int w, int h, SDL_Color clearColor) {
  batch_.Flush();
  const size_t size = static_cast<size_t>(w) * h;
  std::vector<Uint32> drawn(size), whole(size);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, drawn.data(), w * 4)) {
    return;
  }
  ApplyClip(nullptr);
  SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, 255);
  SDL_RenderClear(renderer_);
  DrawQuads(damage_.Last(), nullptr);
  batch_.Flush();
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, whole.data(), w * 4)) {
    return;
  }
  ++check_.frames;
  size_t differ = 0, first = size;
  for (size_t i = 0; i < size; ++i) {
    if (drawn[i] == whole[i]) continue;
    if (first == size) first = i;
    ++differ;
  }
  if (differ == 0) return;
  ++check_.differing;
  LogError(
      "Damage check: frame {0}: {1} pixels differ from a whole redraw, the first at ({2}, {3})",
      Time::FrameCount(), differ, first % w, first / w);
}

bool RenderSystem::KeepStretchedCopiesWhole(const std::vector<RecordedQuad>& quads, int w, int h) {
  // Grows each rectangle that cuts such a quad until none does.
  std::vector<int8_t> stretched(quads.size(), -1);
  for (int pass = 0; pass < 8; ++pass) {
    bool grown = false;
    for (size_t i = 0; i < quads.size(); ++i) {
      const SDL_Rect& b = quads[i].bounds;
      if (b.w <= 0) continue;
      for (SDL_Rect& area : damageRects_) {
        SDL_Rect cut;
        if (!Intersect(b, area, cut) || SDL_RectEquals(&cut, &b)) continue;
        if (stretched[i] < 0) stretched[i] = batch_.StretchedCopy(quads[i].v, quads[i].texture);
        if (!stretched[i]) break;
        SDL_UnionRect(&area, &b, &area);
        grown = true;
      }
    }
    if (!grown) {
      long long pixels = 0;
      for (const SDL_Rect& area : damageRects_) pixels += static_cast<long long>(area.w) * area.h;
      return pixels <= static_cast<long long>(FrameDamage::kMaxShare * w * h);
    }
  }
  return false;
}

void RenderSystem::DrawQuads(const std::vector<RecordedQuad>& quads, const SDL_Rect* area) {
  for (const RecordedQuad& q : quads) {
    SDL_Rect clip;
    if (area) {
      if (!Intersect(q.bounds, *area, clip)) continue;
      if (q.clip.w > 0 && !Intersect(q.clip, *area, clip)) continue;
      if (q.clip.w <= 0) clip = *area;
      ApplyClip(&clip);
    } else {
      if (q.bounds.w <= 0) continue;
      ApplyClip(q.clip.w > 0 ? &q.clip : nullptr);
    }
    SDL_Vertex* v = batch_.AddQuad(q.texture);
    std::copy(q.v, q.v + 4, v);
  }
}

bool RenderSystem::Screenshot(const std::string& path, std::string& error) {
  if (!renderer_) {
    error = "nothing is drawn";
    return false;
  }
  // A screenshot shows every sprite: pages still missing are loaded first.
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  if (int w = 0, h = 0; SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && h > 0) {
    atlas.SetPageScale(PageScaleFor(h, fixedPageScale_));
  }
  const bool async = atlas.AsyncLoading();
  atlas.SetAsyncLoading(false);
  RenderFrame(false);
  atlas.SetAsyncLoading(async);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(), w * 3) != 0) {
    error = std::string("cannot read the frame: ") + SDL_GetError();
    return false;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
  if (!surface) {
    error = std::string("cannot hold the frame: ") + SDL_GetError();
    return false;
  }
  int rc = IMG_SavePNG(surface, path.c_str());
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
