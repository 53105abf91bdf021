#pragma once
#include "platform/core/Math.h"
#include "platform/input/UiHitTarget.h"
#include "platform/render/Renderable.h"

struct SDL_FPoint;
struct SDL_FRect;
struct SDL_Texture;

namespace platform {

class GameObject;
class UiRect;

// Base of the UI elements that draw (Image, RawImage, UiText). Drawn in the UI pass in hierarchy
// order, so later siblings and children are on top (SortingOrder still comes first). An element
// with RaycastTarget set takes the pointer where it is drawn: the event goes to its object or the
// nearest ancestor that handles it, and is swallowed when none does. Its object gets a UiRect if
// it has none.
class UiGraphic : public Renderable, public UiHitTarget {
 public:
  platform::Color Color{1, 1, 1, 1};

  RenderPass Pass() const override { return RenderPass::UI; }
  float SortZ() const override;
  bool UsesBatch() const override { return true; }

  bool HitTest(Vector2 windowPixelsTopLeft) const override;
  DrawKey HitOrder() const override;

  bool RaycastTarget() const { return BlocksRaycasts; }
  void SetRaycastTarget(bool on) { BlocksRaycasts = on; }
  void SetAlpha(float alpha) { Color.a = alpha; }
  // A colour the drawn colour is multiplied with (button feedback); white = none.
  void SetTint(const platform::Color& tint) { tint_ = tint; }
  const platform::Color& Tint() const { return tint_; }
  platform::Color DrawColor() const;

  // The object's placement; null only before Awake.
  UiRect* Rect() const;
  // Place among the active UI elements of the scene, in hierarchy order; -1 when not drawn.
  int HierarchyIndex() const;
  // The next order query walks the hierarchy again (sibling order changed).
  static void InvalidateOrder();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(Schema<UiGraphic>& s);

 protected:
  // Adds a quad in output pixels (top-left origin) with texture coordinates u0,v0 - u1,v1
  // (the whole texture when not given).
  static void DrawQuad(RenderContext& ctx, SDL_Texture* texture, const SDL_FRect& rect,
                       const platform::Color& color);
  static void DrawQuad(RenderContext& ctx, SDL_Texture* texture, const SDL_FRect& rect,
                       const platform::Color& color, SDL_FPoint uv0, SDL_FPoint uv1);

 private:
  static void Number(const GameObject& object, int& next, uint64_t stamp);

  platform::Color tint_{1, 1, 1, 1};
  mutable int order_ = -1;
  mutable uint64_t orderStamp_ = 0;
};

}  // namespace platform
