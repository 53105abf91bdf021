#pragma once
#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/SpriteBatch.h"

namespace platform {

// What a whole frame depends on besides its quads: when any of it changes, every pixel may.
struct FrameView {
  int width = 0, height = 0;
  float pixelsPerUnit = 0, cameraX = 0, cameraY = 0;
  SDL_Color background{0, 0, 0, 0};
  bool operator==(const FrameView& o) const {
    return width == o.width && height == o.height && pixelsPerUnit == o.pixelsPerUnit &&
           cameraX == o.cameraX && cameraY == o.cameraY && background.r == o.background.r &&
           background.g == o.background.g && background.b == o.background.b &&
           background.a == o.background.a;
  }
};

// Compares a frame's quads with the last drawn frame's and finds the output rectangles whose
// pixels may differ: where quads appeared, vanished, moved, changed or changed places in the
// order (their old and new places). Drawing only those, each cleared and with every quad that
// touches it drawn in order clipped to it, gives the pixels of a whole redraw.
class FrameDamage {
 public:
  // Damage is gathered on tiles of this many pixels a side.
  static constexpr int kTile = 32;
  // Past this share of the output's tiles a whole redraw is cheaper.
  static constexpr float kMaxShare = 0.5f;
  static constexpr size_t kMaxRects = 48;

  // The next frame is drawn whole.
  void Invalidate() { valid_ = false; }
  bool Valid() const { return valid_; }

  // The rectangles to draw for `quads` seen as `view`, in `rects`; false when the frame must be
  // drawn whole. Empty rects: nothing changed.
  bool Compute(const std::vector<RecordedQuad>& quads, const FrameView& view,
               std::vector<SDL_Rect>& rects);
  // `quads` and `view` are what the output now shows. Takes the quads' storage.
  void Keep(std::vector<RecordedQuad>& quads, const FrameView& view);
  // The quads the output shows.
  const std::vector<RecordedQuad>& Last() const { return last_; }

 private:
  void Mark(const SDL_Rect& r);
  void BuildRects(std::vector<SDL_Rect>& rects) const;

  bool valid_ = false;
  FrameView view_;
  std::vector<RecordedQuad> last_;
  std::unordered_map<uint64_t, size_t> lastIndex_;
  int columns_ = 0, rows_ = 0;
  std::vector<uint8_t> tiles_;
  size_t marked_ = 0;
};

}  // namespace platform
