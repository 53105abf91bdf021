/*
 * Gives UI elements their draw order, hit test and quad drawing. Order comes from a walk over the
 * scene's active objects that numbers graphics parent first, and SortZ turns the number into a
 * depth used for both drawing and hits. The walk is lazy: enabling, disabling and InvalidateOrder
 * just set a shared dirty flag, and the next HierarchyIndex call renumbers. Subclasses draw
 * through DrawQuad with the colour from DrawColor.
 */
#include "platform/ui/UiGraphic.h"

#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Schema.h"
#include "platform/core/Time.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteBatch.h"
#include "platform/ui/UiRect.h"

namespace platform {
namespace {
// The hierarchy numbering, redone once a frame or after an element was enabled or disabled.
struct OrderState {
  uint64_t stamp = 1;
  uint64_t frame = UINT64_MAX;
  const Scene* scene = nullptr;
  bool dirty = true;
};
OrderState& Order() {
  static OrderState state;
  return state;
}
}  // namespace

void UiGraphic::Describe(Schema<UiGraphic>& s) {
  s.Field("Color", &UiGraphic::Color)
      .Field("RaycastTarget", &UiHitTarget::BlocksRaycasts)
      .Field("SortingOrder", &Renderable::SortingOrder)
      .Method("SetAlpha", &UiGraphic::SetAlpha)
      .Method("SetRaycastTarget", &UiGraphic::SetRaycastTarget);
}

void UiGraphic::Awake() { GetOrAddComponent<UiRect>(*this); }

void UiGraphic::OnEnable() {
  Renderable::OnEnable();
  Order().dirty = true;
}

void UiGraphic::OnDisable() {
  Renderable::OnDisable();
  Order().dirty = true;
}

void UiGraphic::InvalidateOrder() { Order().dirty = true; }

// Parent before children, siblings in order: a root graphic with two child graphics gets 0, 1 and
// 2. Inactive branches are skipped and keep their old stamp.
void UiGraphic::Number(const GameObject& object, int& next, uint64_t stamp) {
  if (!object.ActiveInHierarchy()) return;
  for (auto& c : object.Components()) {
    if (auto* g = dynamic_cast<UiGraphic*>(c.get())) {
      g->order_ = next++;
      g->orderStamp_ = stamp;
    }
  }
  for (auto& child : object.Children()) Number(*child, next, stamp);
}

int UiGraphic::HierarchyIndex() const {
  OrderState& s = Order();
  const Scene* scene = Owner().GetScene();
  // The frame check picks up hierarchy changes nobody reported, but only on the next frame; a
  // change that must count within the same frame needs the dirty flag.
  if (s.dirty || s.frame != Time::FrameCount() || s.scene != scene) {
    // A new stamp outdates every number given before, so elements that this walk does not reach
    // read as -1.
    ++s.stamp;
    int next = 0;
    if (scene) {
      for (auto& root : scene->Roots()) Number(*root, next, s.stamp);
    }
    s.dirty = false;
    s.frame = Time::FrameCount();
    s.scene = scene;
  }
  return orderStamp_ == s.stamp ? order_ : -1;
}

float UiGraphic::SortZ() const {
  // Larger z is drawn first, so a later element gets a smaller z.
  int index = HierarchyIndex();
  // Index 2 gives z -2; an unnumbered element gets 1, behind all numbered ones, whose z is 0 or
  // less.
  return index < 0 ? 1.0f : -static_cast<float>(index);
}

DrawKey UiGraphic::HitOrder() const {
  return {static_cast<int>(RenderPass::UI), SortingOrder, SortZ(), RegistrationOrder()};
}

UiRect* UiGraphic::Rect() const {
  return GetGameObject() ? Owner().GetComponent<UiRect>() : nullptr;
}

bool UiGraphic::HitTest(Vector2 windowPixelsTopLeft) const {
  const UiRect* r = Rect();
  return r && r->ContainsWindowPoint(windowPixelsTopLeft);
}

Color UiGraphic::DrawColor() const {
  return {Color.r * tint_.r, Color.g * tint_.g, Color.b * tint_.b, Color.a * tint_.a};
}

void UiGraphic::DrawQuad(RenderContext& ctx, SDL_Texture* texture, const SDL_FRect& r,
                         const platform::Color& c) {
  DrawQuad(ctx, texture, r, c, {0, 0}, {1, 1});
}

void UiGraphic::DrawQuad(RenderContext& ctx, SDL_Texture* texture, const SDL_FRect& r,
                         const platform::Color& c, SDL_FPoint uv0, SDL_FPoint uv1) {
  SDL_Color color{ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)};
  SDL_Vertex quad[4] = {
      {{r.x, r.y}, color, {uv0.x, uv0.y}},
      {{r.x + r.w, r.y}, color, {uv1.x, uv0.y}},
      {{r.x + r.w, r.y + r.h}, color, {uv1.x, uv1.y}},
      {{r.x, r.y + r.h}, color, {uv0.x, uv1.y}},
  };
  if (ctx.batch) {
    SDL_Vertex* v = ctx.batch->AddQuad(texture);
    for (int i = 0; i < 4; ++i) v[i] = quad[i];
    return;
  }
  if (!ctx.renderer) return;
  // Two triangles sharing the diagonal from top-left to bottom-right.
  static const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(ctx.renderer, texture, quad, 4, indices, 6);
}

}  // namespace platform
