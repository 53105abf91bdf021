#pragma once
#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// An axis-aligned rectangle in the world plane.
struct Bounds2D {
  Vector2 Min{};
  Vector2 Max{};
  Vector2 Center() const { return (Min + Max) * 0.5f; }
  Vector2 Extents() const { return (Max - Min) * 0.5f; }
  Vector2 Size() const { return Max - Min; }
};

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
// textures of its pages, each loaded once, when first needed.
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
  // The page texture of `sprite` (loaded on first use), or null when it cannot be loaded.
  SDL_Texture* Texture(const Sprite& sprite);
  // Pages that a loaded scene names are loaded before the scene starts.
  void MarkWanted(const Sprite& sprite);
  void LoadWantedPages();
  void ReleaseTextures();
  size_t LoadedPageCount() const;

 private:
  struct Page {
    std::string Image;
    SDL_Texture* Texture = nullptr;
    int Width = 0;
    int Height = 0;
    bool Failed = false;
    bool Wanted = false;
  };
  bool LoadPage(int index);

  std::map<std::string, Sprite, std::less<>> sprites_;
  std::map<std::string, std::vector<std::string>, std::less<>> sequences_;
  std::vector<Page> pages_;
  float ppu_ = 540;
  bool loaded_ = false;
  uint64_t generation_ = 1;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace platform
