/*
 * Collects text labels during a frame and draws them between the screen overlays by depth.
 * BeginFrame empties the list, Label adds to it, ResetDrawn sorts it and clears the drawn flags,
 * and DrawLabels then emits the labels due at each point. Rendered text is cached across frames in
 * the same shared state.
 */
#include "platform/render/Overlay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/RenderContext.h"
#include "platform/render/Renderable.h"
#include "platform/render/SpriteBatch.h"
#include "platform/render/TextTexture.h"

namespace platform {

namespace {
struct LabelRequest {
  SDL_FRect rect;
  std::string text;
  int fontSize;
  TextAnchor alignment;
  Color color;
  int depth;
  uint64_t sequence;
  bool drawn;
};

struct CachedText {
  std::unique_ptr<TextTexture> glyphs = std::make_unique<TextTexture>();
  uint64_t lastFrame = 0;
};

struct LabelState {
  std::vector<LabelRequest> labels;
  bool sorted = true;
  uint64_t sequence = 0;
  uint64_t frame = 1;
  // Keyed by text, font size and alignment column. Colour and row are left out because they affect
  // only the vertices, so labels that differ in them share one texture.
  std::map<std::tuple<std::string, int, int>, CachedText, std::less<>> cache;
};

LabelState& State() {
  static LabelState state;
  return state;
}
}  // namespace

void Overlay::Label(const SDL_FRect& rect, std::string_view text, int fontSize,
                    TextAnchor alignment, const Color& color, int depth) {
  LabelState& s = State();
  s.labels.push_back(
      {rect, std::string(text), fontSize, alignment, color, depth, s.sequence++, false});
  s.sorted = false;
}

size_t Overlay::LabelCount() { return State().labels.size(); }

void Overlay::BeginFrame() {
  LabelState& s = State();
  s.labels.clear();
  s.sorted = true;
  // Keep the glyphs that the last frame used; a text that changes every frame is made anew.
  std::erase_if(s.cache, [&s](const auto& e) { return e.second.lastFrame + 1 < s.frame; });
  // Moves on after the erase above: glyphs last used in frame 5 survive the calls that find frame
  // 5 or 6 and go in the one that finds 7.
  ++s.frame;
}

// Must run after the last Label and before DrawLabels, which relies on the deepest labels coming
// first. The stable sort keeps labels of equal depth in the order asked for. Clearing the flags
// lets the same labels be drawn again in another pass.
void Overlay::ResetDrawn() {
  LabelState& s = State();
  if (!s.sorted) {
    std::stable_sort(
        s.labels.begin(), s.labels.end(),
        [](const LabelRequest& a, const LabelRequest& b) { return a.depth > b.depth; });
    s.sorted = true;
  }
  for (auto& l : s.labels) l.drawn = false;
}

void Overlay::DrawLabels(RenderContext& ctx, bool all, int sortingOrder, float z) {
  LabelState& s = State();
  for (LabelRequest& l : s.labels) {
    if (l.drawn) continue;
    // A label sorts as order 0 at z = depth, after overlays with the same key.
    bool before = 0 < sortingOrder || (0 == sortingOrder && static_cast<float>(l.depth) > z);
    // Labels are sorted deepest first, so once one is not due, none after it is. Before an overlay
    // at order 0 and z -1000, a label at depth 0 is drawn, since 0 > -1000.
    if (!all && !before) break;
    // Set before the checks below, so a label with nothing to show is not examined again.
    l.drawn = true;
    if (l.text.empty() || l.fontSize <= 0 || l.color.a <= 0) continue;
    int column = AnchorColumn(l.alignment), row = AnchorRow(l.alignment);
    CachedText& cached = s.cache[std::make_tuple(l.text, l.fontSize, column)];
    cached.lastFrame = s.frame;
    TextTexture& glyphs = *cached.glyphs;
    if (!glyphs.Update(ctx.renderer, l.text, l.fontSize, column)) continue;
    float w = static_cast<float>(glyphs.Width()), h = static_cast<float>(glyphs.Height());
    // Column 0 aligns left, 1 centres and 2 aligns right: a 50 pixel text in a rect at x 100,
    // width 200, column 1 lands at 175. Rounding keeps the glyphs on whole pixels.
    float x = std::round(l.rect.x + (l.rect.w - w) * 0.5f * column);
    float y = std::round(l.rect.y + (l.rect.h - h) * 0.5f * row);
    SDL_Color c{ColorByte(l.color.r), ColorByte(l.color.g), ColorByte(l.color.b),
                ColorByte(l.color.a)};
    SDL_Vertex* v = ctx.batch->AddQuad(glyphs.Texture());
    v[0] = {{x, y}, c, {0, 0}};
    v[1] = {{x + w, y}, c, {1, 0}};
    v[2] = {{x + w, y + h}, c, {1, 1}};
    v[3] = {{x, y + h}, c, {0, 1}};
  }
}

// Drops the cached glyphs but not the labels; the next DrawLabels makes the glyphs again.
void Overlay::ReleaseTextures() { State().cache.clear(); }

}  // namespace platform
