#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

struct SDL_FRect;

namespace platform {

// Placement of a UI element on the design canvas, in canvas pixels. The element's rectangle is
// laid out inside its parent's: the nearest ancestor with a UiRect, or for a top-level element
// the visible canvas (the design height, and as wide as the window's aspect shows). Anchors are
// fractions of the parent rectangle with (0, 0) its bottom-left and (1, 1) its top-right corner;
// equal anchors pin a point, different ones stretch. Size is added to the span between the
// anchors (so with equal anchors it is the size itself). AnchoredPosition moves the Pivot (a
// fraction of the element's own rectangle) from its anchor point, with +y up. The transform's
// x/y scale (and the button press feedback) scales the element and its children about the pivot;
// UI ignores the transform's position and rotation.
class UiRect : public Component {
 public:
  Vector2 AnchorMin{0.5f, 0.5f};
  Vector2 AnchorMax{0.5f, 0.5f};
  Vector2 Pivot{0.5f, 0.5f};
  Vector2 AnchoredPosition{};
  Vector2 Size{100, 100};

  // Nearest ancestor's UiRect, or null for a top-level element.
  UiRect* ParentRect() const;
  // Canvas pixels (top-left origin, as Canvas.h counts) of the rectangle as drawn.
  SDL_FRect CanvasRect() const;
  // Window pixels (top-left origin) of the rectangle as drawn.
  SDL_FRect WindowRect() const;
  Vector2 WindowCenter() const;
  // The scale the element is drawn with: its own and its ancestors' (press feedback included).
  Vector2 DrawScale() const;
  // Hit tests ignore the press feedback, so a release near the edge of a shrunk button counts.
  bool ContainsWindowPoint(Vector2 windowTopLeft) const;

  // The visible canvas in canvas pixels (top-left origin): the parent of top-level elements.
  static SDL_FRect VisibleCanvas();

  // An extra scale about the pivot, for press feedback (1 = none).
  float FeedbackScale() const { return feedbackScale_; }
  void SetFeedbackScale(float scale) { feedbackScale_ = scale; }

  void SetAnchoredPosition(Vector3 position) { AnchoredPosition = {position.x, position.y}; }
  void SetSize(Vector3 size) { Size = {size.x, size.y}; }

  static void Describe(Schema<UiRect>& s);

 private:
  // Bottom-left origin, y up: the element's own rectangle in its local space, and the map from
  // that space to the canvas (scale, then offset).
  struct Layout {
    Vector2 Min;
    Vector2 Size;
    Vector2 Scale{1, 1};
    Vector2 Offset{};
    Vector2 ToCanvas(Vector2 p) const {
      return {p.x * Scale.x + Offset.x, p.y * Scale.y + Offset.y};
    }
  };
  Layout Resolve(bool feedback = true) const;
  SDL_FRect ToTopLeft(Vector2 a, Vector2 b) const;

  float feedbackScale_ = 1;
};

}  // namespace platform
