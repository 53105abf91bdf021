#include "platform/render/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"

namespace platform {
namespace {

// SDL's software rasteriser works in fixed point with one fraction bit, so a triangle's doubled
// area counts 4 per square output pixel, and it multiplies that area by a corner's texel
// coordinate in a 32-bit int. Past 2^31 the product wraps and the triangle samples texels far
// from its own: streaks of other art on the page, or memory outside the texture. Triangles are
// kept under half that.
constexpr double kMaxAreaTexels = 1 << 30;
// Vertices this far outside the output overflow its edge sums as well.
constexpr float kFarOff = 4096;

struct Point {
  float x, y, u, v, r, g, b, a;
};

Point ToPoint(const SDL_Vertex& v) {
  return {v.position.x,     v.position.y,     v.tex_coord.x,    v.tex_coord.y,
          float(v.color.r), float(v.color.g), float(v.color.b), float(v.color.a)};
}

Uint8 Channel(float c) { return static_cast<Uint8>(std::clamp(std::lround(c), 0L, 255L)); }

SDL_Vertex ToVertex(const Point& p) {
  return {{p.x, p.y}, {Channel(p.r), Channel(p.g), Channel(p.b), Channel(p.a)}, {p.u, p.v}};
}

Point Lerp(const Point& p, const Point& q, float t) {
  auto mix = [t](float a, float b) { return a + (b - a) * t; };
  return {mix(p.x, q.x), mix(p.y, q.y), mix(p.u, q.u), mix(p.v, q.v),
          mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)};
}

// What the software renderer needs to know to judge a triangle.
struct Target {
  float width = 0, height = 0;  // the viewport, in vertex units
  float scaleX = 1, scaleY = 1;
  float textureWidth = 0, textureHeight = 0;
};

// A point's larger texel coordinate, plus one (so at least 1).
double Texel(const Point& p, const Target& t) {
  return std::max(std::abs(double(p.u)) * t.textureWidth, std::abs(double(p.v)) * t.textureHeight) +
         1;
}

// The product the software rasteriser forms for a triangle: its fixed-point doubled area times its
// largest texel coordinate (at least 1, so the area alone is bounded too).
double AreaTexels(const Point& a, const Point& b, const Point& c, const Target& t) {
  double cross = std::abs(double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
  return 4 * cross * t.scaleX * t.scaleY * std::max({Texel(a, t), Texel(b, t), Texel(c, t)});
}

bool FarOff(const SDL_Vertex& v, const Target& t) {
  return !(v.position.x >= -kFarOff && v.position.x <= t.width + kFarOff &&
           v.position.y >= -kFarOff && v.position.y <= t.height + kFarOff);
}

// True when SDL's software path copies the quad as a rectangle instead of rasterising it: upright,
// in one colour, its texture coordinates inside the texture.
bool DrawnAsRectangle(const SDL_Vertex* q) {
  const SDL_FPoint &p0 = q[0].position, &p1 = q[1].position, &p2 = q[2].position,
                   &p3 = q[3].position;
  bool upright = (p0.y == p1.y && p1.x == p2.x && p2.y == p3.y && p3.x == p0.x) ||
                 (p0.x == p1.x && p1.y == p2.y && p2.x == p3.x && p3.y == p0.y);
  if (!upright) return false;
  for (int i = 0; i < 4; ++i) {
    const SDL_Color &a = q[i].color, &b = q[0].color;
    if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
    if (!(q[i].tex_coord.x >= 0 && q[i].tex_coord.x <= 1)) return false;
  }
  return true;
}

// True when the rasteriser would get the quad wrong: a vertex far outside the output, or either
// triangle too large for where its texels lie. Small quads are safe anywhere on the page.
bool NeedsCutting(const SDL_Vertex* q, const Target& t) {
  if (DrawnAsRectangle(q)) return false;
  for (int i = 0; i < 4; ++i) {
    if (FarOff(q[i], t)) return true;
  }
  const Point p0 = ToPoint(q[0]), p1 = ToPoint(q[1]), p2 = ToPoint(q[2]), p3 = ToPoint(q[3]);
  return AreaTexels(p0, p1, p2, t) > kMaxAreaTexels || AreaTexels(p2, p3, p0, t) > kMaxAreaTexels;
}

// An upright, unmirrored quad drawn within a pixel of its texels' own size is put on whole
// pixels at exactly that size, so the software renderer copies it pixel for pixel instead of
// stretching it (several times slower), and the OpenGL renderer samples texel centres instead of
// blending neighbours; both renderers then draw it alike. It moves by at most half a pixel.
// `inset` is where in a texel the coordinates point: the software renderer truncates them, so a
// quarter texel in; the OpenGL renderer samples pixel centres, so the texel's own edge.
void SnapToTexels(SDL_Vertex* q, float textureWidth, float textureHeight, float inset) {
  if (textureWidth <= 0 || !DrawnAsRectangle(q)) return;
  SDL_Vertex &a = q[0], &b = q[1], &c = q[2], &d = q[3];
  if (!(a.position.x < b.position.x && a.position.y < d.position.y &&
        a.tex_coord.x < b.tex_coord.x && a.tex_coord.y < d.tex_coord.y &&
        a.position.y == b.position.y)) {
    return;
  }
  const float tx0 = a.tex_coord.x * textureWidth, tx1 = b.tex_coord.x * textureWidth;
  const float ty0 = a.tex_coord.y * textureHeight, ty1 = d.tex_coord.y * textureHeight;
  const float w = b.position.x - a.position.x, h = d.position.y - a.position.y;
  const float texelsW = std::round(tx1 - tx0), texelsH = std::round(ty1 - ty0);
  if (texelsW < 1 || texelsH < 1 || std::fabs(w - texelsW) > 1 || std::fabs(h - texelsH) > 1) {
    return;
  }
  const float x0 = std::round(a.position.x), y0 = std::round(a.position.y);
  const float x1 = x0 + texelsW, y1 = y0 + texelsH;
  // The far edge of the texture stays 1, inside it.
  auto at = [inset](float texel, float size) {
    return texel >= size ? 1.0f : (texel + inset) / size;
  };
  const float u0 = at(std::round(tx0), textureWidth);
  const float u1 = at(std::round(tx0) + texelsW, textureWidth);
  const float v0 = at(std::round(ty0), textureHeight);
  const float v1 = at(std::round(ty0) + texelsH, textureHeight);
  a.position = {x0, y0};
  b.position = {x1, y0};
  c.position = {x1, y1};
  d.position = {x0, y1};
  a.tex_coord = {u0, v0};
  b.tex_coord = {u1, v0};
  c.tex_coord = {u1, v1};
  d.tex_coord = {u0, v1};
}

// Room for a quad cut by the viewport's four sides and then by two more lines.
constexpr int kMaxPoints = 16;

// Cuts a convex polygon to one side of a line: keeps the points where Side(p) >= 0.
template <typename Side>
int ClipPolygon(const Point* in, int count, Point* out, Side side) {
  int n = 0;
  for (int i = 0; i < count && n + 2 <= kMaxPoints; ++i) {
    const Point& p = in[i];
    const Point& q = in[(i + 1) % count];
    float sp = side(p), sq = side(q);
    if (sp >= 0) out[n++] = p;
    if ((sp >= 0) != (sq >= 0)) out[n++] = Lerp(p, q, sp / (sp - sq));
  }
  return n;
}

// Cuts quads into triangles the rasteriser draws right: the part inside the viewport, in strips
// across it low enough that no triangle is too large. Neighbouring pieces share their vertices
// exactly, so no pixel falls between them.
class Cutter {
 public:
  Cutter(const Target& t, std::vector<SDL_Vertex>& vertices, std::vector<int>& indices)
      : target_(t), vertices_(vertices), indices_(indices) {}

  void Quad(const SDL_Vertex* q) {
    Point a[kMaxPoints], b[kMaxPoints];
    for (int i = 0; i < 4; ++i) a[i] = ToPoint(q[i]);
    const float w = target_.width, h = target_.height;
    int n = ClipPolygon(a, 4, b, [](const Point& p) { return p.x; });
    n = ClipPolygon(b, n, a, [w](const Point& p) { return w - p.x; });
    n = ClipPolygon(a, n, b, [](const Point& p) { return p.y; });
    n = ClipPolygon(b, n, a, [h](const Point& p) { return h - p.y; });
    if (n < 3) return;

    float minX = a[0].x, maxX = a[0].x, minY = a[0].y, maxY = a[0].y;
    double texel = 1;
    for (int i = 0; i < n; ++i) {
      minX = std::min(minX, a[i].x);
      maxX = std::max(maxX, a[i].x);
      minY = std::min(minY, a[i].y);
      maxY = std::max(maxY, a[i].y);
      texel = std::max(texel, Texel(a[i], target_));
    }
    // A triangle inside a strip is at most half of it: its doubled area is at most the strip's.
    double perRow = 4 * double(maxX - minX) * target_.scaleX * target_.scaleY * texel;
    double step = perRow > 0 ? kMaxAreaTexels / perRow : double(maxY - minY);
    if (step >= maxY - minY) {
      Fan(a, n);
      return;
    }
    step = std::max(step, 1.0);
    // Each cut splits what is left of the polygon along one line, so the pieces on either side
    // get the same points on it.
    Point strip[kMaxPoints], rest[kMaxPoints];
    int count = n;
    std::copy(a, a + n, rest);
    int lines = static_cast<int>(std::ceil((maxY - minY) / step));
    for (int i = 1; i < lines && count >= 3; ++i) {
      const float line = static_cast<float>(minY + i * step);
      int m = ClipPolygon(rest, count, strip, [line](const Point& p) { return line - p.y; });
      Fan(strip, m);
      count = ClipPolygon(rest, count, a, [line](const Point& p) { return p.y - line; });
      std::copy(a, a + count, rest);
    }
    Fan(rest, count);
  }

 private:
  void Fan(const Point* p, int n) {
    for (int i = 1; i + 1 < n; ++i) Triangle(p[0], p[i], p[i + 1]);
  }

  void Triangle(const Point& a, const Point& b, const Point& c) {
    // Vertices of its own: SDL never takes two such triangles for one rectangle.
    int base = static_cast<int>(vertices_.size());
    for (const Point* p : {&a, &b, &c}) vertices_.push_back(ToVertex(*p));
    for (int i = 0; i < 3; ++i) indices_.push_back(base + i);
  }

  const Target& target_;
  std::vector<SDL_Vertex>& vertices_;
  std::vector<int>& indices_;
};

// The software renderer truncates positions to whole pixels and texture coordinates to whole
// texels, which draws everything up to a pixel up and left of where the OpenGL renderer puts it,
// and can lose a texel row to a float a hair under its edge. Rounding first halves the error and
// removes the bias.
float SnapValue(float v, float scale) {
  float k = std::round(v * scale);
  return (k + (k < 0 ? -1.0f / 64 : 1.0f / 64)) / scale;
}

void Snap(std::vector<SDL_Vertex>& vertices, const Target& t) {
  for (SDL_Vertex& v : vertices) {
    v.position.x = SnapValue(v.position.x, t.scaleX);
    v.position.y = SnapValue(v.position.y, t.scaleY);
    if (t.textureWidth > 0) {
      // SDL refuses texture coordinates outside 0..1.
      v.tex_coord.x = std::clamp(SnapValue(v.tex_coord.x, t.textureWidth), 0.0f, 1.0f);
      v.tex_coord.y = std::clamp(SnapValue(v.tex_coord.y, t.textureHeight), 0.0f, 1.0f);
    }
  }
}

}  // namespace

void SpriteBatch::SetRenderer(SDL_Renderer* renderer) {
  renderer_ = renderer;
  software_ = false;
  SDL_RendererInfo info;
  if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
                (info.name && std::strcmp(info.name, "software") == 0);
  }
}

void SpriteBatch::Flush() {
  if (quads_ == 0) return;
  size_t indexCount = quads_ * 6;
  if (indices_.size() < indexCount) {
    size_t from = indices_.size() / 6;
    indices_.resize(indexCount);
    for (size_t q = from; q < quads_; ++q) {
      int b = static_cast<int>(q * 4);
      int* i = &indices_[q * 6];
      i[0] = b;
      i[1] = b + 1;
      i[2] = b + 2;
      i[3] = b + 2;
      i[4] = b + 3;
      i[5] = b;
    }
  }
  if (renderer_) {
    if (software_) {
      DrawSoftware(indexCount);
    } else {
      SnapForAccelerated();
      Submit(vertices_.data(), quads_ * 4, indices_.data(), indexCount);
    }
  }
  ++drawCalls_;
  totalQuads_ += static_cast<int>(quads_);
  quads_ = 0;
}

void SpriteBatch::Submit(const SDL_Vertex* vertices, size_t vertexCount, const int* indices,
                         size_t indexCount) {
  if (SDL_RenderGeometry(renderer_, texture_, vertices, static_cast<int>(vertexCount), indices,
                         static_cast<int>(indexCount)) != 0 &&
      !failed_) {
    // Once: a frame that cannot be drawn fails the same way every frame.
    failed_ = true;
    LogError("Cannot draw {0} quads: {1}", indexCount / 6, SDL_GetError());
  }
}

void SpriteBatch::SnapForAccelerated() {
  if (!texture_) return;
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  if (scaleX != 1 || scaleY != 1) return;
  int w = 0, h = 0;
  SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
  for (size_t q = 0; q < quads_; ++q) {
    SnapToTexels(&vertices_[q * 4], static_cast<float>(w), static_cast<float>(h), 0.0f);
  }
}

void SpriteBatch::DrawSoftware(size_t indexCount) {
  Target target;
  SDL_Rect viewport{0, 0, 0, 0};
  SDL_RenderGetViewport(renderer_, &viewport);
  SDL_RenderGetScale(renderer_, &target.scaleX, &target.scaleY);
  target.width = static_cast<float>(viewport.w);
  target.height = static_cast<float>(viewport.h);
  if (texture_) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
    target.textureWidth = static_cast<float>(w);
    target.textureHeight = static_cast<float>(h);
  }
  if (texture_ && target.scaleX == 1 && target.scaleY == 1) {
    for (size_t q = 0; q < quads_; ++q) {
      SnapToTexels(&vertices_[q * 4], target.textureWidth, target.textureHeight, 0.25f);
    }
  }
  size_t first = 0;
  while (first < quads_ && !NeedsCutting(&vertices_[first * 4], target)) ++first;
  if (first == quads_) {
    cutVertices_.assign(vertices_.begin(), vertices_.begin() + quads_ * 4);
    Snap(cutVertices_, target);
    Submit(cutVertices_.data(), quads_ * 4, indices_.data(), indexCount);
    return;
  }
  // Quads before the first to cut go as they are; from there each is copied or cut, in order.
  cutVertices_.assign(vertices_.begin(), vertices_.begin() + first * 4);
  cutIndices_.assign(indices_.begin(), indices_.begin() + first * 6);
  Cutter cutter(target, cutVertices_, cutIndices_);
  for (size_t q = first; q < quads_; ++q) {
    const SDL_Vertex* quad = &vertices_[q * 4];
    if (q == first || NeedsCutting(quad, target)) {
      cutter.Quad(quad);
      continue;
    }
    int b = static_cast<int>(cutVertices_.size());
    cutVertices_.insert(cutVertices_.end(), quad, quad + 4);
    for (int i : {0, 1, 2, 2, 3, 0}) cutIndices_.push_back(b + i);
  }
  if (cutIndices_.empty()) return;
  Snap(cutVertices_, target);
  Submit(cutVertices_.data(), cutVertices_.size(), cutIndices_.data(), cutIndices_.size());
}

}  // namespace platform
