/*
 * Turns a JSON manifest into named sprites on shared pages and loads and drops the page textures
 * as drawing demands. Texture() drives the loading: it dates the page's use, then loads it at
 * once, notes it for LoadCollected(), or starts a worker decode that a later call uploads.
 * Decode() works from its arguments alone, so it can run on a worker, while FinishPage() and
 * MakeTexture() change pages and sprites on the calling thread. BeginFrame() has to run each
 * frame, since it moves the clock that idle times are measured by and reopens the one asynchronous
 * upload.
 */
#include "platform/render/SpriteAtlas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"

namespace platform {

using nlohmann::json;

Bounds2D Sprite::LocalBounds() const {
  Vector2 size = Size();
  // Puts the pivot at the origin: a 540 x 270 rectangle at 540 pixels per unit with a centred
  // pivot runs from (-0.5, -0.25) to (0.5, 0.25).
  Vector2 min{-Pivot.x * size.x, -Pivot.y * size.y};
  return {min, min + size};
}

SpriteAtlas& SpriteAtlas::Instance() {
  static SpriteAtlas atlas;
  return atlas;
}

bool SpriteAtlas::Load(const std::string& path, std::string& error) {
  auto text = ReadAssetFile(path);
  if (!text) {
    error = "cannot read " + AssetPath(path);
    return false;
  }
  return LoadText(*text, path, error);
}

namespace {
bool ReadRect(const json& j, SDL_Rect& r) {
  if (!j.is_array() || j.size() != 4) return false;
  for (auto& v : j) {
    // The upper limit keeps x + w, at most 2^21, well inside an int when MakeTexture() adds them.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1 << 20) {
      return false;
    }
  }
  r = {j[0].get<int>(), j[1].get<int>(), j[2].get<int>(), j[3].get<int>()};
  return r.w > 0 && r.h > 0;
}
}  // namespace

bool SpriteAtlas::LoadText(const std::string& text, const std::string& fileName,
                           std::string& error) {
  // With these flags a syntax error gives a discarded value instead of an exception, and comments
  // in the file are ignored.
  json doc = json::parse(text, nullptr, false, true);
  auto fail = [&](const std::string& where, const std::string& why) {
    error = fileName + ": " + where + ": " + why;
    return false;
  };
  if (doc.is_discarded()) return fail("/", "not valid JSON");
  if (!doc.is_object()) return fail("/", "expected an object");
  float ppu = 540;
  if (doc.contains("ppu")) {
    if (!doc["ppu"].is_number() || doc["ppu"].get<float>() <= 0) {
      return fail("/ppu", "expected a positive number");
    }
    ppu = doc["ppu"].get<float>();
  }
  if (!doc.contains("sprites") || !doc["sprites"].is_object()) {
    return fail("/sprites", "expected an object of sprites");
  }
  // Everything is gathered in locals and moved into the members after the last check, so a failure
  // part way leaves the loaded manifest whole.
  std::map<std::string, Sprite, std::less<>> sprites;
  std::vector<Page> pages;
  std::map<std::string, int> pageIndex;
  for (auto& [name, entry] : doc["sprites"].items()) {
    std::string where = "/sprites/" + name;
    if (!entry.is_object()) return fail(where, "expected an object");
    if (!entry.contains("image") || !entry["image"].is_string()) {
      return fail(where + "/image", "expected the page image");
    }
    Sprite s;
    s.Name = name;
    s.PixelsPerUnit = ppu;
    if (!entry.contains("rect") || !ReadRect(entry["rect"], s.Rect)) {
      return fail(where + "/rect", "expected [x, y, width, height] in pixels");
    }
    if (entry.contains("pivot")) {
      const json& p = entry["pivot"];
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
        return fail(where + "/pivot", "expected [x, y]");
      }
      s.Pivot = {p[0].get<float>(), p[1].get<float>()};
    }
    std::string image = entry["image"].get<std::string>();
    // A repeated image finds its existing entry, so its sprites share one page: images A, B, A get
    // pages 0, 1, 0.
    auto [it, added] = pageIndex.emplace(image, static_cast<int>(pages.size()));
    if (added) {
      pages.emplace_back();
      pages.back().Image = image;
    }
    s.Page = it->second;
    sprites.emplace(name, std::move(s));
  }
  std::map<std::string, std::vector<std::string>, std::less<>> sequences;
  if (doc.contains("sequences")) {
    if (!doc["sequences"].is_object()) return fail("/sequences", "expected an object");
    for (auto& [name, frames] : doc["sequences"].items()) {
      std::string where = "/sequences/" + name;
      if (!frames.is_array()) return fail(where, "expected a list of sprite names");
      std::vector<std::string> list;
      for (auto& f : frames) {
        // Checked against the new sprites, not sprites_, which still holds the previous manifest
        // here.
        if (!f.is_string() || !sprites.count(f.get<std::string>())) {
          return fail(where, "names a sprite that is not in the manifest: " + f.dump());
        }
        list.push_back(f.get<std::string>());
      }
      sequences.emplace(name, std::move(list));
    }
  }
  // Must come before pages_ is replaced, as the old pages hold the only pointers to their textures
  // and running decodes.
  ReleaseTextures();
  sprites_ = std::move(sprites);
  sequences_ = std::move(sequences);
  pages_ = std::move(pages);
  ppu_ = ppu;
  loaded_ = true;
  ++generation_;
  return true;
}

void SpriteAtlas::Clear() {
  ReleaseTextures();
  sprites_.clear();
  sequences_.clear();
  pages_.clear();
  ppu_ = 540;
  loaded_ = false;
  // Counts on instead of starting over, so a lookup cached before Clear() cannot match a later
  // manifest.
  ++generation_;
}

// The pointer aims into sprites_, so it is good only until LoadText() succeeds or Clear() runs.
const Sprite* SpriteAtlas::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

const std::vector<std::string>* SpriteAtlas::Sequence(std::string_view name) const {
  auto it = sequences_.find(name);
  return it == sequences_.end() ? nullptr : &it->second;
}

// Call this while the old renderer still exists: SDL destroys a renderer's textures along with it,
// and the pointers released here would be stale.
void SpriteAtlas::SetRenderer(SDL_Renderer* renderer) {
  if (renderer == renderer_) return;
  ReleaseTextures();
  renderer_ = renderer;
}

SDL_Texture* SpriteAtlas::Texture(const Sprite& sprite) {
  if (sprite.Page < 0 || sprite.Page >= static_cast<int>(pages_.size())) return nullptr;
  Page& page = pages_[sprite.Page];
  page.LastUsed = clock_;
  // A failed page returns null here, so a bad file is not read and logged again on every draw.
  if (page.Texture || page.Failed || !renderer_) return page.Texture;
  // Moves on with each request for a missing page, also while it decodes; ReleasePagesLeftBehind()
  // compares against it.
  lastLoad_ = clock_;
  // Tested before async_, so collecting works the same in both loading modes.
  if (collecting_) {
    collected_.insert(sprite.Page);
    return nullptr;
  }
  if (!async_) {
    FinishPage(sprite.Page);
    return page.Texture;
  }
  if (!page.Job.valid()) {
    StartDecode(sprite.Page);
    return nullptr;
  }
  // A zero wait only polls, so an unfinished decode does not hold up the frame.
  if (page.Job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
  // A finished page keeps its result in Job until its turn: three pages ready together appear over
  // three frames.
  if (uploadedThisFrame_) return nullptr;
  uploadedThisFrame_ = true;
  FinishPage(sprite.Page);
  return page.Texture;
}

void SpriteAtlas::BeginCollect() {
  collecting_ = true;
  collected_.clear();
}

// The manifest must not change between BeginCollect() and this call, because the collected numbers
// index pages_.
size_t SpriteAtlas::LoadCollected() {
  collecting_ = false;
  std::set<int> pages = std::move(collected_);
  collected_.clear();
  // All decodes start before the first is waited for. Merging the two loops would decode the pages
  // one after another.
  for (int index : pages) {
    if (!pages_[index].Job.valid()) StartDecode(index);
  }
  size_t loaded = 0;
  for (int index : pages) loaded += FinishPage(index) ? 1 : 0;
  return loaded;
}

void SpriteAtlas::SetAsyncLoading(bool async) { async_ = async; }

namespace {

// The page as ARGB8888 at `w` x `h`, each pixel the average of the source pixels it covers,
// weighted by their alpha so transparent texels lend no colour to the edges. `src` is RGBA
// bytes (SDL_PIXELFORMAT_RGBA32).
SDL_Surface* ScaledArgb(const SDL_Surface* src, int w, int h) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  const int sw = src->w, sh = src->h;
  const auto* in = static_cast<const Uint8*>(src->pixels);
  // At full size only the channel order changes, from R, G, B, A bytes to one ARGB word. Colours
  // under zero alpha survive here, while the averaging below turns them to 0.
  if (w == sw && h == sh) {
    for (int y = 0; y < h; ++y) {
      const Uint8* p = in + static_cast<size_t>(y) * src->pitch;
      auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                          static_cast<size_t>(y) * out->pitch);
      for (int x = 0; x < w; ++x, p += 4) {
        o[x] = (Uint32(p[3]) << 24) | (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | p[2];
      }
    }
    return out;
  }
  // Each output column covers [x * fx, (x + 1) * fx) of the source: its source columns and
  // their weights, worked out once.
  struct Span {
    int first = 0;
    std::vector<float> weights;
  };
  // Weights are the covered share of each source pixel and add up to 1. From 5 pixels to 2, f is
  // 2.5: the first output takes pixels 0, 1, 2 at 0.4, 0.4, 0.2, the second takes 2, 3, 4 at 0.2,
  // 0.4, 0.4.
  auto spans = [](int outSize, int inSize) {
    std::vector<Span> result(outSize);
    const double f = static_cast<double>(inSize) / outSize;
    for (int i = 0; i < outSize; ++i) {
      // The cap stops a rounding error in (i + 1) * f from adding a source pixel past the last.
      const double a = i * f, b = std::min<double>(inSize, (i + 1) * f);
      Span& s = result[i];
      s.first = static_cast<int>(a);
      for (int k = s.first; k < b; ++k) {
        s.weights.push_back(
            static_cast<float>((std::min<double>(k + 1, b) - std::max<double>(k, a)) / f));
      }
    }
    return result;
  };
  const std::vector<Span> columns = spans(w, sw), rows = spans(h, sh);
  // One output row at a time: premultiplied sums of its source rows, then of its columns.
  std::vector<float> line(static_cast<size_t>(sw) * 4);
  for (int y = 0; y < h; ++y) {
    std::fill(line.begin(), line.end(), 0.0f);
    const Span& r = rows[y];
    for (size_t k = 0; k < r.weights.size(); ++k) {
      const float wy = r.weights[k];
      const Uint8* p = in + static_cast<size_t>(r.first + static_cast<int>(k)) * src->pitch;
      float* l = line.data();
      for (int x = 0; x < sw; ++x, p += 4, l += 4) {
        const float a = p[3] * wy;
        l[0] += p[0] * a;
        l[1] += p[1] * a;
        l[2] += p[2] * a;
        l[3] += a;
      }
    }
    auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                        static_cast<size_t>(y) * out->pitch);
    for (int x = 0; x < w; ++x) {
      const Span& c = columns[x];
      float sum[4] = {0, 0, 0, 0};
      const float* l = line.data() + static_cast<size_t>(c.first) * 4;
      for (size_t k = 0; k < c.weights.size(); ++k, l += 4) {
        const float wx = c.weights[k];
        sum[0] += l[0] * wx;
        sum[1] += l[1] * wx;
        sum[2] += l[2] * wx;
        sum[3] += l[3] * wx;
      }
      const float alpha = sum[3];
      auto byte = [](float v) { return static_cast<Uint32>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
      // Nothing visible was covered, and the division below would be by zero.
      if (alpha <= 0) {
        o[x] = 0;
        continue;
      }
      // Dividing by the summed alpha undoes the weighting: opaque red and a clear pixel at half
      // each give alpha 127.5 and red 32512.5 / 127.5 = 255, so the edge fades without darkening.
      o[x] = (byte(alpha) << 24) | (byte(sum[0] / alpha) << 16) | (byte(sum[1] / alpha) << 8) |
             byte(sum[2] / alpha);
    }
  }
  return out;
}

}  // namespace

// The caller owns the returned Surface; a null one means failure, with the reason in Error.
SpriteAtlas::Decoded SpriteAtlas::Decode(const std::string& path, float scale) {
  Decoded out;
  SDL_Surface* read = nullptr;
  if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
    read = IMG_Load_RW(rw, 1);
    // SDL keeps its error text per thread, so it is copied on the thread that failed for
    // MakeTexture() to log.
    if (!read) out.Error = IMG_GetError();
  } else {
    out.Error = SDL_GetError();
  }
  if (!read) return out;
  if (read->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(read);
    read = rgba;
    if (!read) {
      out.Error = SDL_GetError();
      return out;
    }
  }
  out.FullWidth = read->w;
  out.FullHeight = read->h;
  // At scale 4/9 a side of 2048 becomes 910; a side of 1 would round to 0 and is held at 1.
  const int w = std::max(1, static_cast<int>(std::lround(read->w * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(read->h * scale)));
  out.Surface = ScaledArgb(read, w, h);
  if (!out.Surface) out.Error = SDL_GetError();
  SDL_FreeSurface(read);
  return out;
}

void SpriteAtlas::StartDecode(int index) {
  // Path and scale are worked out here and handed to the job, so the worker does not read pages_
  // or pageScale_.
  pages_[index].Job = std::async(std::launch::async, &SpriteAtlas::Decode,
                                 AssetPath(pages_[index].Image), pageScale_);
}

bool SpriteAtlas::FinishPage(int index) {
  Page& page = pages_[index];
  if (page.Texture) return true;
  if (page.Failed) return false;
  // get() empties the future, so each decode is used once and valid() is false again afterwards.
  Decoded decoded = page.Job.valid() ? page.Job.get() : Decode(AssetPath(page.Image), pageScale_);
  return MakeTexture(index, std::move(decoded));
}

// Takes over the decoded surface and frees it on every path.
bool SpriteAtlas::MakeTexture(int index, Decoded decoded) {
  Page& page = pages_[index];
  SDL_Surface* surface = decoded.Surface;
  if (!surface) {
    page.Failed = true;
    LogError("Cannot load the sprite page {0}: {1}", page.Image, decoded.Error);
    return false;
  }
  // Not marked Failed, so the page can be tried again once a renderer is set.
  if (!renderer_) {
    SDL_FreeSurface(surface);
    return false;
  }
  page.Texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   surface->w, surface->h);
  // SDL_UpdateTexture returns nonzero on failure; the blank texture is dropped so the check below
  // handles both failures.
  if (page.Texture && SDL_UpdateTexture(page.Texture, nullptr, surface->pixels, surface->pitch)) {
    SDL_DestroyTexture(page.Texture);
    page.Texture = nullptr;
  }
  // Sprite rectangles are in the art's pixels, whatever the scale of the texture.
  page.Width = decoded.FullWidth;
  page.Height = decoded.FullHeight;
  page.Bytes = static_cast<size_t>(surface->w) * surface->h * 4;
  SDL_FreeSurface(surface);
  if (!page.Texture) {
    page.Failed = true;
    LogError("Cannot make a texture of the sprite page {0}: {1}", page.Image, SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(page.Texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(page.Texture, SDL_ScaleModeLinear);
  float w = static_cast<float>(page.Width), h = static_cast<float>(page.Height);
  for (auto& [name, s] : sprites_) {
    if (s.Page != index) continue;
    if (s.Rect.x + s.Rect.w > page.Width || s.Rect.y + s.Rect.h > page.Height) {
      LogWarning("The sprite {0} reaches outside its page {1}", name, page.Image);
    }
    // Dividing by the art's size makes the coordinates independent of page scale: x 512 and width
    // 256 on a 1024-wide page give 0.5 to 0.75.
    s.U0 = s.Rect.x / w;
    s.V0 = s.Rect.y / h;
    s.U1 = (s.Rect.x + s.Rect.w) / w;
    s.V1 = (s.Rect.y + s.Rect.h) / h;
  }
  return true;
}

size_t SpriteAtlas::ReleaseIdlePages(double idle) {
  size_t released = 0;
  for (auto& p : pages_) {
    // A page last used at 95 goes at clock 100 when `idle` is 5. Its entry stays in pages_, so
    // Texture() can load it again.
    if (!p.Texture || clock_ - p.LastUsed < idle) continue;
    SDL_DestroyTexture(p.Texture);
    p.Texture = nullptr;
    p.Bytes = 0;
    ++released;
  }
  return released;
}

size_t SpriteAtlas::ReleasePagesLeftBehind(double idle) {
  size_t released = 0;
  for (auto& p : pages_) {
    // With a page wanted at 12 and `idle` 3, one last drawn at 10 goes at 13, while one also drawn
    // at 12 stays.
    if (!p.Texture || p.LastUsed >= lastLoad_ || clock_ - p.LastUsed < idle) continue;
    SDL_DestroyTexture(p.Texture);
    p.Texture = nullptr;
    p.Bytes = 0;
    ++released;
  }
  return released;
}

void SpriteAtlas::SetPageScale(float scale) {
  // Written as a negation so that NaN also becomes 1.
  if (!(scale > 0)) scale = 1;
  scale = std::min(scale, 1.0f);
  if (scale == pageScale_) return;
  // Also discards running decodes, which were started at the old scale.
  ReleaseTextures();
  pageScale_ = scale;
}

size_t SpriteAtlas::LoadedPageBytes() const {
  size_t n = 0;
  for (auto& p : pages_) n += p.Texture ? p.Bytes : 0;
  return n;
}

void SpriteAtlas::ReleaseTextures() {
  for (auto& p : pages_) {
    if (p.Job.valid()) {
      // Waits for the worker, because the surface can be freed only through the result it returns.
      Decoded late = p.Job.get();
      if (late.Surface) SDL_FreeSurface(late.Surface);
    }
    if (p.Texture) SDL_DestroyTexture(p.Texture);
    p.Texture = nullptr;
    p.Bytes = 0;
    // Gives failed pages another try after a new renderer, scale or explicit release.
    p.Failed = false;
  }
}

size_t SpriteAtlas::LoadedPageCount() const {
  size_t n = 0;
  for (auto& p : pages_) n += p.Texture ? 1 : 0;
  return n;
}

}  // namespace platform
