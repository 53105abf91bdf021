#pragma once
#include <SDL.h>

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Bounds2D.h"

namespace platform {

// One picture of the sprite manifest: a rectangle of an atlas page and its pivot.
struct Sprite {
  std::string Name;
  int Page = -1;
  SDL_Rect Rect{};            // pixels of the page, top-left origin
  Vector2 Pivot{0.5f, 0.5f};  // normalised, bottom-left origin
  float PixelsPerUnit = 540;
  // Texture coordinates, known once the page is loaded.
  float U0 = 0, V0 = 0, U1 = 1, V1 = 1;

  // Size in world units before any scale.
  Vector2 Size() const { return {Rect.w / PixelsPerUnit, Rect.h / PixelsPerUnit}; }
  // Bounds in the sprite's own units, around its pivot.
  Bounds2D LocalBounds() const;
};

// The sprite manifest (sprites.json: ppu, sprites with image, rect and pivot, sequences) and the
// textures of its pages. A page is loaded when first drawn: at once (the default), or, with
// asynchronous loading, decoded on a worker thread while its sprites are skipped for a frame or
// two. Pages not drawn for a while can be released and come back when drawn again.
class SpriteAtlas {
 public:
  static SpriteAtlas& Instance();

  // `path` is relative to the asset root. On failure nothing changes and `error` says why.
  bool Load(const std::string& path, std::string& error);
  bool LoadText(const std::string& text, const std::string& fileName, std::string& error);
  void Clear();
  bool Loaded() const { return loaded_; }
  // Bumps whenever the manifest is replaced, so cached lookups know to look again.
  uint64_t Generation() const { return generation_; }
  float PixelsPerUnit() const { return ppu_; }

  const Sprite* Find(std::string_view name) const;
  // The frames of a numbered sequence ("carrots/mole"), or null.
  const std::vector<std::string>* Sequence(std::string_view name) const;
  const std::map<std::string, Sprite, std::less<>>& All() const { return sprites_; }

  // Textures are made with this renderer; setting another releases those of the previous one.
  void SetRenderer(SDL_Renderer* renderer);
  // The page texture of `sprite`, loaded on first use; null when it cannot be loaded, or while
  // it is still decoding or being collected (below).
  SDL_Texture* Texture(const Sprite& sprite);
  // While collecting, Texture() only notes the missing pages; LoadCollected() then decodes them
  // side by side and makes their textures. A first frame drawn this way loads its pages at once.
  void BeginCollect();
  size_t LoadCollected();
  // Decode missing pages on worker threads instead of in Texture().
  void SetAsyncLoading(bool async);
  bool AsyncLoading() const { return async_; }
  // A new frame at `now` (seconds): dates the use of pages drawn from here on and allows this
  // frame's one asynchronous upload. ReleaseIdlePages drops pages not drawn for `idle` seconds
  // and returns how many.
  void BeginFrame(double now) {
    clock_ = now;
    uploadedThisFrame_ = false;
  }
  size_t ReleaseIdlePages(double idle);
  // Drops the pages last drawn before the latest page was loaded (a new screen came) and not
  // drawn for `idle` seconds since, so the screen left behind does not stay beside the new one.
  // Returns how many.
  size_t ReleasePagesLeftBehind(double idle);
  void ReleaseTextures();
  size_t LoadedPageCount() const;
  // Bytes of the page textures loaded now.
  size_t LoadedPageBytes() const;

  // Pages are made at this scale of their art (0 < scale <= 1): the output's size over the
  // design size, so a 720-pixel-high window keeps 4/9 of the pixels and draws sprites pixel for
  // pixel. Changing it releases the pages; they come back at the new scale when drawn.
  void SetPageScale(float scale);
  float PageScale() const { return pageScale_; }

 private:
  struct Decoded {
    SDL_Surface* Surface = nullptr;
    int FullWidth = 0;
    int FullHeight = 0;
    std::string Error;
  };
  struct Page {
    std::string Image;
    SDL_Texture* Texture = nullptr;
    int Width = 0;
    int Height = 0;
    bool Failed = false;
    double LastUsed = 0;
    size_t Bytes = 0;
    std::future<Decoded> Job;
  };
  // Reads a page and makes it ARGB8888 at `scale` of its size (`fullWidth` and `fullHeight`
  // give the size of the art itself).
  static Decoded Decode(const std::string& path, float scale);
  void StartDecode(int index);
  // Waits for the page's decode (starting it when none runs) and makes its texture.
  bool FinishPage(int index);
  bool MakeTexture(int index, Decoded decoded);

  std::map<std::string, Sprite, std::less<>> sprites_;
  std::map<std::string, std::vector<std::string>, std::less<>> sequences_;
  std::vector<Page> pages_;
  float ppu_ = 540;
  bool loaded_ = false;
  uint64_t generation_ = 1;
  SDL_Renderer* renderer_ = nullptr;
  bool async_ = false;
  bool collecting_ = false;
  std::set<int> collected_;
  double clock_ = 0;
  // Asynchronous pages become textures one a frame, so a screen change does not stall a frame.
  bool uploadedThisFrame_ = false;
  // When a missing page was last wanted.
  double lastLoad_ = -1e9;
  float pageScale_ = 1;
};

}  // namespace platform
