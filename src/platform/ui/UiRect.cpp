/*
 * Computes where a UI element lies from its anchors, size, pivot and scale. Resolve does the work:
 * it recurses up the UiRect ancestors to the visible canvas and returns an unscaled rectangle plus
 * a map to canvas space. CanvasRect and the hit test apply that map to the corners and flip y
 * through ToTopLeft; window results are then converted to window pixels.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Canvas.h"

namespace platform {

FARM_REGISTER_COMPONENT(UiRect);

void UiRect::Describe(Schema<UiRect>& s) {
  s.Field("AnchorMin", &UiRect::AnchorMin)
      .Field("AnchorMax", &UiRect::AnchorMax)
      .Field("Pivot", &UiRect::Pivot)
      .Field("AnchoredPosition", &UiRect::AnchoredPosition)
      .Field("Size", &UiRect::Size)
      .Method("SetAnchoredPosition", &UiRect::SetAnchoredPosition)
      .Method("SetSize", &UiRect::SetSize);
}

// Objects without a UiRect are passed over, so their transform scale has no effect on the layout.
UiRect* UiRect::ParentRect() const {
  for (GameObject* g = Owner().Parent(); g; g = g->Parent()) {
    if (auto* r = g->GetComponent<UiRect>()) return r;
  }
  return nullptr;
}

SDL_FRect UiRect::VisibleCanvas() {
  return {Canvas::VisibleLeft(), 0, Canvas::VisibleWidth(), Canvas::DesignHeight()};
}

UiRect::Layout UiRect::Resolve(bool feedback) const {
  Layout parent;
  if (const UiRect* p = ParentRect()) {
    parent = p->Resolve(feedback);
  } else {
    SDL_FRect v = VisibleCanvas();
    parent.Min = {v.x, 0};
    parent.Size = {v.w, v.h};
  }
  // With a parent 1000 wide from 0, anchors and pivot at 0.5, Size.x 100 and AnchoredPosition.x
  // 20, the pivot lands at 520 and Min.x at 470.
  Vector2 a0{parent.Min.x + AnchorMin.x * parent.Size.x,
             parent.Min.y + AnchorMin.y * parent.Size.y};
  Vector2 a1{parent.Min.x + AnchorMax.x * parent.Size.x,
             parent.Min.y + AnchorMax.y * parent.Size.y};
  Vector2 span = a1 - a0;
  Layout own;
  own.Size = span + Size;
  Vector2 pivot{a0.x + span.x * Pivot.x + AnchoredPosition.x,
                a0.y + span.y * Pivot.y + AnchoredPosition.y};
  own.Min = {pivot.x - own.Size.x * Pivot.x, pivot.y - own.Size.y * Pivot.y};
  Vector3 ls = GetTransform().LocalScale();
  float f = feedback ? feedbackScale_ : 1.0f;
  Vector2 s{ls.x * f, ls.y * f};
  // Parent map after scaling about the pivot: p -> parent(pivot + (p - pivot) * s).
  own.Scale = {parent.Scale.x * s.x, parent.Scale.y * s.y};
  // At scale 0.5 under an unscaled parent, pivot 520 gives offset 260, so edges 470 and 570 map to
  // 495 and 545, still centred on 520.
  own.Offset = {parent.Scale.x * pivot.x * (1 - s.x) + parent.Offset.x,
                parent.Scale.y * pivot.y * (1 - s.y) + parent.Offset.y};
  return own;
}

SDL_FRect UiRect::ToTopLeft(Vector2 a, Vector2 b) const {
  // Min and max keep width and height positive when a negative scale swaps the corners.
  float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  return {x0, Canvas::DesignHeight() - y1, x1 - x0, y1 - y0};
}

SDL_FRect UiRect::CanvasRect() const {
  Layout l = Resolve();
  return ToTopLeft(l.ToCanvas(l.Min), l.ToCanvas(l.Min + l.Size));
}

Vector2 UiRect::DrawScale() const { return Resolve().Scale; }

SDL_FRect UiRect::WindowRect() const { return Canvas::CanvasToWindow(CanvasRect()); }

Vector2 UiRect::WindowCenter() const {
  SDL_FRect r = WindowRect();
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

bool UiRect::ContainsWindowPoint(Vector2 p) const {
  Layout l = Resolve(false);
  SDL_FRect r = Canvas::CanvasToWindow(ToTopLeft(l.ToCanvas(l.Min), l.ToCanvas(l.Min + l.Size)));
  return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

}  // namespace platform
