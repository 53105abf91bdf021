/*
 * Draws a polyline as one flat-coloured quad per segment, with square ends and nothing added to
 * fill the corners. Draw and WorldBounds both take their points through WorldPoint, so they agree
 * on the space used. Width is in world units and is not scaled by the object's transform.
 */
#include "platform/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteBatch.h"

namespace platform {

FARM_REGISTER_COMPONENT(LineRenderer);

void LineRenderer::Describe(Schema<LineRenderer>& s) {
  s.Field("Points", &LineRenderer::Points)
      .Field("Width", &LineRenderer::Width)
      .Field("Color", &LineRenderer::Color)
      .Field("UseWorldSpace", &LineRenderer::UseWorldSpace)
      .Field("SortingOrder", &LineRenderer::SortingOrder);
}

void LineRenderer::SetPosition(int index, const Vector3& point) {
  if (index < 0) return;
  // Setting index 5 on a line of 2 points grows it to 6, and points 2 to 4 are value-initialised.
  if (static_cast<size_t>(index) >= Points.size()) Points.resize(index + 1);
  Points[index] = point;
}

void LineRenderer::SetPointCount(int count) { Points.resize(std::max(count, 0)); }

Vector3 LineRenderer::WorldPoint(size_t i) const {
  return UseWorldSpace ? Points[i] : GetTransform().TransformPoint(Points[i]);
}

void LineRenderer::Draw(RenderContext& ctx) {
  if (Points.size() < 2 || Width <= 0 || Color.a <= 0) return;
  SDL_Color color{ColorByte(Color.r), ColorByte(Color.g), ColorByte(Color.b), ColorByte(Color.a)};
  // Half the width in output pixels: 0.05 units at 540 pixels per unit gives 13.5.
  float half = Width * 0.5f * ctx.pixelsPerUnit;
  Vector3 w = WorldPoint(0);
  SDL_FPoint a = ctx.WorldToOutput(w.x, w.y);
  for (size_t i = 1; i < Points.size(); ++i) {
    w = WorldPoint(i);
    SDL_FPoint b = ctx.WorldToOutput(w.x, w.y);
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    // Skips segments too short to give a direction, which would divide by almost zero. The end
    // point still becomes the next start.
    if (len > 1e-4f) {
      // The segment's normal, scaled to half the width. For dx 10, dy 0 and half 2 it is (0, 2),
      // so the corners lie 2 pixels to either side.
      float nx = -dy / len * half, ny = dx / len * half;
      SDL_Vertex* v = ctx.batch->AddQuad(nullptr);
      v[0] = {{a.x + nx, a.y + ny}, color, {0, 0}};
      v[1] = {{b.x + nx, b.y + ny}, color, {0, 0}};
      v[2] = {{b.x - nx, b.y - ny}, color, {0, 0}};
      v[3] = {{a.x - nx, a.y - ny}, color, {0, 0}};
    }
    a = b;
  }
}

bool LineRenderer::WorldBounds(Vector2& min, Vector2& max) const {
  if (Points.empty()) return false;
  // Starts inverted so that the first point replaces both corners.
  min = {1e30f, 1e30f};
  max = {-1e30f, -1e30f};
  for (size_t i = 0; i < Points.size(); ++i) {
    Vector3 p = WorldPoint(i);
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
  // Half the width on every side is enough for a segment in any direction.
  float h = Width * 0.5f;
  min = min - Vector2{h, h};
  max = max + Vector2{h, h};
  return true;
}

}  // namespace platform
