/*
 * Packs rectangles onto fixed-size pages, tracking the free space of each page as a list of
 * rectangles that may overlap. PackSprites feeds the sizes in, largest first, and tries the open
 * pages in turn before starting a new one. Insert picks a free rectangle, then splits and prunes
 * the list; without the split, later placements could land on earlier ones.
 */
#include "MaxRectsPacker.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace farm::art {

MaxRectsBin::MaxRectsBin(int width, int height) : width(width), height(height) {
  freeRects.push_back({0, 0, width, height});
}

std::optional<Rect> MaxRectsBin::Insert(int w, int h) {
  if (w <= 0 || h <= 0 || w > width || h > height) return std::nullopt;
  const Rect* best = nullptr;
  int bestShort = std::numeric_limits<int>::max();
  int bestLong = std::numeric_limits<int>::max();
  // The fit with the smallest gap on its tighter side wins, then the smaller gap on the other
  // side. For 50 x 40, free areas of 100 x 50 and 60 x 60 both leave 10 on the tighter side, but
  // 50 against 20 on the other picks the second.
  for (const Rect& free : freeRects) {
    if (free.W < w || free.H < h) continue;
    int leftW = free.W - w;
    int leftH = free.H - h;
    int shortSide = std::min(leftW, leftH);
    int longSide = std::max(leftW, leftH);
    // Ties go to the top-left-most spot so pages fill from one corner and trim well.
    bool better = shortSide < bestShort || (shortSide == bestShort && longSide < bestLong) ||
                  (shortSide == bestShort && longSide == bestLong && best &&
                   (free.Y < best->Y || (free.Y == best->Y && free.X < best->X)));
    if (better) {
      best = &free;
      bestShort = shortSide;
      bestLong = longSide;
    }
  }
  if (!best) return std::nullopt;
  // Copied out first, because best points into freeRects and the split replaces that list.
  Rect placed{best->X, best->Y, w, h};
  SplitFreeRects(placed);
  PruneFreeRects();
  usedWidth = std::max(usedWidth, placed.X + placed.W);
  usedHeight = std::max(usedHeight, placed.Y + placed.H);
  usedArea += static_cast<long long>(w) * h;
  return placed;
}

void MaxRectsBin::SplitFreeRects(const Rect& placed) {
  std::vector<Rect> next;
  next.reserve(freeRects.size() + 4);
  for (const Rect& free : freeRects) {
    if (!free.Intersects(placed)) {
      next.push_back(free);
      continue;
    }
    // Up to four strips remain, each spanning the full free height or width, so they can overlap.
    // Placing 100 x 60 at the corner of an empty 200 x 200 bin leaves 100 x 200 on the right and
    // 200 x 140 below.
    if (placed.X > free.X) next.push_back({free.X, free.Y, placed.X - free.X, free.H});
    if (placed.X + placed.W < free.X + free.W) {
      int x = placed.X + placed.W;
      next.push_back({x, free.Y, free.X + free.W - x, free.H});
    }
    if (placed.Y > free.Y) next.push_back({free.X, free.Y, free.W, placed.Y - free.Y});
    if (placed.Y + placed.H < free.Y + free.H) {
      int y = placed.Y + placed.H;
      next.push_back({free.X, y, free.W, free.Y + free.H - y});
    }
  }
  freeRects = std::move(next);
}

void MaxRectsBin::PruneFreeRects() {
  std::vector<bool> drop(freeRects.size(), false);
  for (size_t i = 0; i < freeRects.size(); ++i) {
    if (drop[i]) continue;
    for (size_t j = 0; j < freeRects.size(); ++j) {
      // Skipping dropped entries matters for equal rectangles: the first goes, and the second, no
      // longer compared with it, stays.
      if (i == j || drop[j]) continue;
      if (freeRects[j].Contains(freeRects[i])) {
        drop[i] = true;
        break;
      }
    }
  }
  std::vector<Rect> kept;
  kept.reserve(freeRects.size());
  for (size_t i = 0; i < freeRects.size(); ++i) {
    if (!drop[i]) kept.push_back(freeRects[i]);
  }
  freeRects = std::move(kept);
}

PackLayout PackSprites(const std::vector<Size>& sizes, int pageSize, int padding) {
  PackLayout layout;
  layout.Placements.resize(sizes.size());

  // Large sprites first: they are the hardest to place.
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Size& sa = sizes[a];
    const Size& sb = sizes[b];
    int maxA = std::max(sa.W, sa.H);
    int maxB = std::max(sb.W, sb.H);
    if (maxA != maxB) return maxA > maxB;
    return static_cast<long long>(sa.W) * sa.H > static_cast<long long>(sb.W) * sb.H;
  });

  std::vector<MaxRectsBin> bins;
  for (size_t index : order) {
    const Size& size = sizes[index];
    int w = size.W + 2 * padding;
    int h = size.H + 2 * padding;
    Placement& placement = layout.Placements[index];
    // With padding 2 on a 2048 page, a side of 2044 just fits; 2045 needs 2049 and gets page -1.
    if (size.W <= 0 || size.H <= 0 || w > pageSize || h > pageSize) {
      placement = {-1, {0, 0, size.W, size.H}};
      continue;
    }
    std::optional<Rect> spot;
    size_t page = 0;
    for (; page < bins.size() && !spot; ++page) spot = bins[page].Insert(w, h);
    if (spot) {
      // The loop steps page once more after a hit, so step back to the bin that took the sprite.
      --page;
    } else {
      bins.emplace_back(pageSize, pageSize);
      page = bins.size() - 1;
      spot = bins.back().Insert(w, h);
    }
    placement = {static_cast<int>(page), {spot->X + padding, spot->Y + padding, size.W, size.H}};
  }
  for (const MaxRectsBin& bin : bins) layout.Pages.push_back({bin.UsedWidth(), bin.UsedHeight()});
  return layout;
}

}  // namespace farm::art
