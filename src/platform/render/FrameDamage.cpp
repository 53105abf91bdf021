/*
 * Finds which parts of the output differ between two frames of recorded quads. Compute matches new
 * quads to the kept ones, marks the tiles under each difference and merges marked tiles into
 * rectangles. Compute must run before Keep, which replaces the frame being compared against.
 */
#include "platform/render/FrameDamage.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Vertices are compared byte by byte, so 0 and -0 count as different; that costs only some extra
// drawing.
bool SameLook(const RecordedQuad& a, const RecordedQuad& b) {
  return a.texture == b.texture && a.content == b.content && a.clip.x == b.clip.x &&
         a.clip.y == b.clip.y && a.clip.w == b.clip.w && a.clip.h == b.clip.h &&
         std::memcmp(a.v, b.v, sizeof a.v) == 0;
}

// Owner 3 with seq 2 gives (3 << 24) ^ 2 = 50331650. Two quads may still share a key, so Compute
// checks owner and seq again after the lookup.
uint64_t Key(const RecordedQuad& q) {
  // Owners are registration numbers, far below 2^40; the top bits keep sequences apart.
  return (q.owner << 24) ^ q.seq ^ (q.owner >> 40);
}

}  // namespace

// Marks every tile the rectangle touches: x 30 with width 4 ends at pixel 33 and so covers columns
// 0 and 1. Only the far ends are clamped, so r must not start left of or above the output.
void FrameDamage::Mark(const SDL_Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  const int c0 = r.x / kTile, c1 = std::min(columns_ - 1, (r.x + r.w - 1) / kTile);
  const int r0 = r.y / kTile, r1 = std::min(rows_ - 1, (r.y + r.h - 1) / kTile);
  for (int y = r0; y <= r1; ++y) {
    uint8_t* row = &tiles_[static_cast<size_t>(y) * columns_];
    for (int x = c0; x <= c1; ++x) {
      // Counts a tile only the first time, so overlapping quads do not push marked_ towards the
      // limit twice.
      marked_ += row[x] == 0;
      row[x] = 1;
    }
  }
}

bool FrameDamage::Compute(const std::vector<RecordedQuad>& quads, const FrameView& view,
                          std::vector<SDL_Rect>& rects) {
  rects.clear();
  if (!valid_ || !(view == view_) || view.width <= 0 || view.height <= 0) return false;
  columns_ = (view.width + kTile - 1) / kTile;
  rows_ = (view.height + kTile - 1) / kTile;
  tiles_.assign(static_cast<size_t>(columns_) * rows_, 0);
  marked_ = 0;
  // A 1920x1080 output has 60 x 34 = 2040 tiles, so the limit is 1020.
  const size_t limit = static_cast<size_t>(static_cast<float>(tiles_.size()) * kMaxShare);

  // Most frames keep their quads in place: match by position first, by key only when that fails.
  bool aligned = quads.size() == last_.size();
  for (size_t i = 0; aligned && i < quads.size(); ++i) {
    aligned = quads[i].owner == last_[i].owner && quads[i].seq == last_[i].seq;
  }
  if (aligned) {
    for (size_t i = 0; i < quads.size(); ++i) {
      if (SameLook(quads[i], last_[i])) continue;
      Mark(last_[i].bounds);
      Mark(quads[i].bounds);
      if (marked_ > limit) return false;
    }
  } else {
    lastIndex_.clear();
    lastIndex_.reserve(last_.size());
    // For a repeated key emplace keeps the first quad. The others stay unmatched, and their places
    // are marked below.
    for (size_t i = 0; i < last_.size(); ++i) lastIndex_.emplace(Key(last_[i]), i);
    std::vector<bool> matched(last_.size(), false);
    // A quad drawn before one it used to follow may now cover it: its place is damaged.
    size_t latest = 0;
    bool any = false;
    for (const RecordedQuad& q : quads) {
      auto it = lastIndex_.find(Key(q));
      if (it == lastIndex_.end() || matched[it->second] || last_[it->second].owner != q.owner ||
          last_[it->second].seq != q.seq) {
        Mark(q.bounds);
      } else {
        const size_t i = it->second;
        matched[i] = true;
        const RecordedQuad& old = last_[i];
        // latest is the highest old position matched so far. If A, B, C becomes B, C, A, then A
        // has old position 0 after latest reached 2, so only A is marked.
        const bool reordered = any && i < latest;
        if (!SameLook(q, old) || reordered) {
          Mark(old.bounds);
          Mark(q.bounds);
        }
        latest = std::max(latest, i);
        any = true;
      }
      if (marked_ > limit) return false;
    }
    for (size_t i = 0; i < last_.size(); ++i) {
      // Old quads without a match have vanished, and what lay beneath them must be drawn again.
      if (!matched[i]) Mark(last_[i].bounds);
    }
    if (marked_ > limit) return false;
  }
  BuildRects(rects);
  // On too many rectangles this returns false with rects still filled, so the caller must go by
  // the result.
  return rects.size() <= kMaxRects;
}

void FrameDamage::BuildRects(std::vector<SDL_Rect>& rects) const {
  if (marked_ == 0) return;
  // Runs of marked tiles in each row; a run with the same columns as one in the row above
  // extends it.
  struct Run {
    int c0, c1, r0, r1;
  };
  // Tiles in columns 2 to 4 of rows 1 and 2 form one run and give the rectangle x 64, y 32, width
  // 96, height 64.
  std::vector<Run> open, done;
  for (int y = 0; y < rows_; ++y) {
    std::vector<Run> next;
    const uint8_t* row = &tiles_[static_cast<size_t>(y) * columns_];
    for (int x = 0; x < columns_;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      int end = x;
      while (end + 1 < columns_ && row[end + 1]) ++end;
      auto it = std::find_if(open.begin(), open.end(),
                             [x, end](const Run& r) { return r.c0 == x && r.c1 == end; });
      if (it != open.end()) {
        it->r1 = y;
        next.push_back(*it);
        open.erase(it);
      } else {
        next.push_back({x, end, y, y});
      }
      x = end + 1;
    }
    // Runs still in open were not continued in this row, so they are finished.
    done.insert(done.end(), open.begin(), open.end());
    open = std::move(next);
  }
  done.insert(done.end(), open.begin(), open.end());
  for (const Run& r : done) {
    const int x0 = r.c0 * kTile, y0 = r.r0 * kTile;
    // The last tile may reach past the output: at width 1000, tile 31 starts at 992 and is cut at
    // 1000 instead of 1024.
    const int x1 = std::min(view_.width, (r.c1 + 1) * kTile);
    const int y1 = std::min(view_.height, (r.r1 + 1) * kTile);
    rects.push_back({x0, y0, x1 - x0, y1 - y0});
  }
}

void FrameDamage::Keep(std::vector<RecordedQuad>& quads, const FrameView& view) {
  // The swap hands the previous frame's quads back to the caller, who must clear them before
  // recording anew.
  last_.swap(quads);
  view_ = view;
  valid_ = true;
}

}  // namespace platform
