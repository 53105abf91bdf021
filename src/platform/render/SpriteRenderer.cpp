/*
 * Draws an atlas sprite as one textured quad placed by the object's transform. Corners computes
 * the four world corners and caches them; Draw, WorldBounds and Bounds all go through it, so
 * drawing and culling agree on the shape. Draw then maps the corners to output pixels and hands
 * them to the batch with colour and texture coordinates.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteBatch.h"

namespace platform {

FARM_REGISTER_COMPONENT(SpriteRenderer);

void SpriteRenderer::Describe(Schema<SpriteRenderer>& s) {
  s.Field("Sprite", &SpriteRenderer::Sprite)
      .Field("Color", &SpriteRenderer::Color)
      .Field("FlipX", &SpriteRenderer::FlipX)
      .Field("FlipY", &SpriteRenderer::FlipY)
      .Field("SortingOrder", &SpriteRenderer::SortingOrder)
      .Field("MaskInteraction", &SpriteRenderer::MaskInteraction)
      .Method("SetSprite", &SpriteRenderer::SetSpriteName)
      .Method("SetAlpha", &SpriteRenderer::SetAlpha)
      .Method("SetFlipX", &SpriteRenderer::SetFlipX)
      .Method("SetFlipY", &SpriteRenderer::SetFlipY);
}

void SpriteRenderer::SetSpriteName(const std::string& name) {
  Sprite = SpriteRef(name);
  // An empty name clears the sprite without a warning.
  if (!name.empty() && !Sprite.Get()) {
    LogWarning("{0}: unknown sprite \"{1}\"", Owner().Path(), name);
    Sprite = SpriteRef();
  }
}

// The cache key holds everything the corners depend on: transform version, sprite entry, atlas
// generation and both flips. A new input to the geometry must join the key, or stale corners would
// be drawn. The returned array belongs to this object and is overwritten by the next
// recomputation.
const Vector2* SpriteRenderer::Corners() const {
  const platform::Sprite* s = Sprite.Get();
  if (!s) return nullptr;
  const Transform& t = GetTransform();
  uint64_t generation = SpriteAtlas::Instance().Generation();
  if (cachedVersion_ == t.Version() && cachedSprite_ == s && cachedGeneration_ == generation &&
      cachedFlipX_ == FlipX && cachedFlipY_ == FlipY) {
    return corners_;
  }
  Bounds2D b = s->LocalBounds();
  float x0 = b.Min.x, x1 = b.Max.x, y0 = b.Min.y, y1 = b.Max.y;
  // Local 0 is the pivot, so negating mirrors about it: edges -1 and 3 become 1 and -3. x0 stays
  // the picture's left edge though it now lies on the right, which is why Draw needs no flipped
  // texture coordinates.
  if (FlipX) {
    x0 = -x0;
    x1 = -x1;
  }
  if (FlipY) {
    y0 = -y0;
    y1 = -y1;
  }
  const Matrix34& m = t.LocalToWorld();
  // Same order as the uv array in Draw: the larger y is paired with V0, the top of the picture.
  const Vector2 local[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  for (int i = 0; i < 4; ++i) {
    Vector3 p = m.MultiplyPoint({local[i].x, local[i].y, 0});
    corners_[i] = {p.x, p.y};
  }
  cachedVersion_ = t.Version();
  cachedSprite_ = s;
  cachedGeneration_ = generation;
  cachedFlipX_ = FlipX;
  cachedFlipY_ = FlipY;
  return corners_;
}

bool SpriteRenderer::WorldBounds(Vector2& min, Vector2& max) const {
  const Vector2* c = Corners();
  if (!c) return false;
  min = max = c[0];
  for (int i = 1; i < 4; ++i) {
    min = {std::min(min.x, c[i].x), std::min(min.y, c[i].y)};
    max = {std::max(max.x, c[i].x), std::max(max.y, c[i].y)};
  }
  return true;
}

Bounds2D SpriteRenderer::Bounds() const {
  Bounds2D b;
  // With no sprite, WorldBounds leaves b unset, so a point is returned in its place.
  if (WorldBounds(b.Min, b.Max)) return b;
  Vector3 p = GetTransform().Position();
  return {{p.x, p.y}, {p.x, p.y}};
}

Vector2 SpriteRenderer::SpriteExtents() const {
  const platform::Sprite* s = Sprite.Get();
  return s ? s->Size() * 0.5f : Vector2{};
}

void SpriteRenderer::Draw(RenderContext& ctx) {
  const platform::Sprite* s = Sprite.Get();
  if (!s || Color.a <= 0) return;
  SDL_Texture* texture = SpriteAtlas::Instance().Texture(*s);
  const Vector2* c = Corners();
  if (!texture || !c) return;
  SDL_Color color{ColorByte(Color.r), ColorByte(Color.g), ColorByte(Color.b), ColorByte(Color.a)};
  const SDL_FPoint uv[4] = {{s->U0, s->V0}, {s->U1, s->V0}, {s->U1, s->V1}, {s->U0, s->V1}};
  // The quad counts as pending once it is added, so every early return comes before this call. Its
  // pointer lasts only until the next AddQuad, hence it is filled straight away.
  SDL_Vertex* v = ctx.batch->AddQuad(texture);
  for (int i = 0; i < 4; ++i) v[i] = {ctx.WorldToOutput(c[i].x, c[i].y), color, uv[i]};
}

}  // namespace platform
