#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/render/SpriteBatch.h"

namespace platform {

// Copies of texture rectangles made at the size they are drawn at, for the software renderer:
// it stretches (or mirrors) an upright quad with a scaled blit whose pixels change with where a
// clip cuts it, while a copy at its own size is drawn pixel for pixel, clipped anywhere. A copy
// not used in a frame is released.
class ScaledCopies {
 public:
  // At most this many bytes of copies (a screen-sized background; more costs the memory budget);
  // past it quads are left as they are.
  static constexpr size_t kMaxBytes = 4u << 20;

  ~ScaledCopies() { Clear(); }
  void SetRenderer(SDL_Renderer* renderer);
  // Replaces a quad the renderer would stretch or mirror by one of a copy at its drawn size, with
  // the same colour; false (the quad unchanged) when it is not such a quad or no copy can be made.
  bool Substitute(RecordedQuad& quad, const SpriteBatch& batch);
  // Ends a frame: copies it did not use are released.
  void EndFrame();
  void Clear();
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    SDL_Texture* source;
    uintptr_t content;
    SDL_Rect rect;  // texels of the source
    int width, height, flip;
    SDL_Texture* copy;
    uint64_t lastFrame;
  };
  SDL_Texture* Make(SDL_Texture* source, const SDL_Rect& rect, int width, int height, int flip);

  SDL_Renderer* renderer_ = nullptr;
  std::vector<Entry> entries_;
  uint64_t frame_ = 1;
  size_t bytes_ = 0;
};

}  // namespace platform
