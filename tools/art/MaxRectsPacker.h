#pragma once

#include <optional>
#include <vector>

namespace farm::art {

struct Rect {
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;

  bool operator==(const Rect&) const = default;
  bool Contains(const Rect& other) const {
    return other.X >= X && other.Y >= Y && other.X + other.W <= X + W && other.Y + other.H <= Y + H;
  }
  bool Intersects(const Rect& other) const {
    return X < other.X + other.W && other.X < X + W && Y < other.Y + other.H && other.Y < Y + H;
  }
};

// One page, filled by the maximal-rectangles method with best-short-side fit.
class MaxRectsBin {
 public:
  MaxRectsBin(int width, int height);

  // Places a w x h rectangle; empty when it does not fit any more.
  std::optional<Rect> Insert(int w, int h);

  // Width and height actually covered by the placed rectangles.
  int UsedWidth() const { return usedWidth; }
  int UsedHeight() const { return usedHeight; }
  long long UsedArea() const { return usedArea; }

 private:
  void SplitFreeRects(const Rect& placed);
  void PruneFreeRects();

  int width;
  int height;
  int usedWidth = 0;
  int usedHeight = 0;
  long long usedArea = 0;
  std::vector<Rect> freeRects;
};

struct Placement {
  // Page index, or -1 when the sprite is too large for a page and gets an image of its own.
  int Page = -1;
  // Where the sprite's pixels go (the padding ring lies around this rectangle).
  Rect Area;
};

struct PackLayout {
  std::vector<Placement> Placements;  // same order as the input sizes
  struct PageSize {
    int W = 0;
    int H = 0;
  };
  std::vector<PageSize> Pages;  // each trimmed to what it uses
};

struct Size {
  int W = 0;
  int H = 0;
};

// Packs sprites into pages of at most pageSize x pageSize, leaving `padding` px around every
// sprite. Equal inputs in the same order give the same layout.
PackLayout PackSprites(const std::vector<Size>& sizes, int pageSize, int padding);

}  // namespace farm::art
