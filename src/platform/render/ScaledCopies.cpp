/*
 * Keeps a small cache of textures pre-scaled to their drawn size. Substitute works out the pixel
 * rectangle and source texels of a quad, finds or makes the matching copy and rewrites the quad to
 * show it. EndFrame must follow each frame's substitutions, as it frees copies not used since the
 * previous call.
 */
#include "platform/render/ScaledCopies.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Clear runs while renderer_ is still the old one, because without a renderer it destroys no
// textures. Call this before the old renderer is destroyed.
void ScaledCopies::SetRenderer(SDL_Renderer* renderer) {
  if (renderer != renderer_) Clear();
  renderer_ = renderer;
}

void ScaledCopies::Clear() {
  if (renderer_) {
    for (const Entry& e : entries_) SDL_DestroyTexture(e.copy);
  }
  entries_.clear();
  bytes_ = 0;
}

SDL_Texture* ScaledCopies::Make(SDL_Texture* source, const SDL_Rect& rect, int width, int height,
                                int flip) {
  SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, width, height);
  if (!copy) return nullptr;
  SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
  // The source's own pixels, alpha included: no blending, no tint.
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureBlendMode(source, &blend);
  SDL_GetTextureColorMod(source, &r, &g, &b);
  SDL_GetTextureAlphaMod(source, &a);
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(source, 255, 255, 255);
  SDL_SetTextureAlphaMod(source, 255);
  // The caller's render target is put back below whether or not the copy succeeded, as are the
  // source's blend mode and tint.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  bool ok = SDL_SetRenderTarget(renderer_, copy) == 0 &&
            SDL_RenderCopyEx(renderer_, source, &rect, nullptr, 0, nullptr,
                             static_cast<SDL_RendererFlip>(flip)) == 0;
  SDL_SetRenderTarget(renderer_, target);
  SDL_SetTextureBlendMode(source, blend);
  SDL_SetTextureColorMod(source, r, g, b);
  SDL_SetTextureAlphaMod(source, a);
  if (!ok) {
    SDL_DestroyTexture(copy);
    return nullptr;
  }
  return copy;
}

bool ScaledCopies::Substitute(RecordedQuad& q, const SpriteBatch& batch) {
  if (!renderer_ || !q.texture || !batch.StretchedCopy(q.v, q.texture)) return false;
  float scaleX = 1, scaleY = 1;
  // Under a renderer scale other than 1 the copy would itself be stretched.
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  if (scaleX != 1 || scaleY != 1) return false;
  int tw = 0, th = 0;
  if (SDL_QueryTexture(q.texture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) {
    return false;
  }
  // The corners: left and right, top and bottom, with their texture coordinates.
  const SDL_Vertex* left = &q.v[0];
  const SDL_Vertex* right = &q.v[0];
  const SDL_Vertex* top = &q.v[0];
  const SDL_Vertex* bottom = &q.v[0];
  // Corners are found by position, so the order of the vertices does not matter.
  for (const SDL_Vertex& v : q.v) {
    if (v.position.x < left->position.x) left = &v;
    if (v.position.x > right->position.x) right = &v;
    if (v.position.y < top->position.y) top = &v;
    if (v.position.y > bottom->position.y) bottom = &v;
  }
  const float x0 = std::round(left->position.x), x1 = std::round(right->position.x);
  const float y0 = std::round(top->position.y), y1 = std::round(bottom->position.y);
  // Edges at 10.4 and 74.6 round to 10 and 75, a copy 65 pixels wide. The negated test also
  // refuses NaN.
  if (!(x1 - x0 >= 1 && y1 - y0 >= 1 && x1 - x0 <= 8192 && y1 - y0 <= 8192)) return false;
  const int width = static_cast<int>(x1 - x0), height = static_cast<int>(y1 - y0);
  auto texel = [](float c, int size) {
    return std::clamp(static_cast<int>(std::lround(c * size)), 0, size);
  };
  const int u0 = texel(left->tex_coord.x, tw), u1 = texel(right->tex_coord.x, tw);
  const int v0 = texel(top->tex_coord.y, th), v1 = texel(bottom->tex_coord.y, th);
  if (u0 == u1 || v0 == v1) return false;
  const SDL_Rect rect{std::min(u0, u1), std::min(v0, v1), std::abs(u1 - u0), std::abs(v1 - v0)};
  // A mirrored quad has its texture coordinates reversed: texels 64 on the left and 0 on the right
  // give a rectangle from 0, 64 wide, with a horizontal flip.
  const int flip = (u0 > u1 ? SDL_FLIP_HORIZONTAL : 0) | (v0 > v1 ? SDL_FLIP_VERTICAL : 0);

  // The stamp is part of the key, so new pixels uploaded to the same texture do not match an old
  // copy.
  const uintptr_t content = SpriteBatch::ContentStamp(q.texture);
  Entry* found = nullptr;
  for (Entry& e : entries_) {
    if (e.source == q.texture && e.content == content && SDL_RectEquals(&e.rect, &rect) &&
        e.width == width && e.height == height && e.flip == flip) {
      found = &e;
      break;
    }
  }
  if (!found) {
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    // A 1280x720 copy takes 3,686,400 bytes and fits in the 4 MiB; a 1920x1080 one takes 8,294,400
    // and does not.
    if (bytes_ + bytes > kMaxBytes) return false;
    SDL_Texture* copy = Make(q.texture, rect, width, height, flip);
    if (!copy) return false;
    bytes_ += bytes;
    entries_.push_back({q.texture, content, rect, width, height, flip, copy, frame_});
    found = &entries_.back();
  }
  found->lastFrame = frame_;
  // The copy was made untinted, so the quad's colour is applied just once, when it is drawn. It
  // must be read before the vertices are overwritten.
  const SDL_Color color = q.v[0].color;
  q.texture = found->copy;
  q.content = SpriteBatch::ContentStamp(found->copy);
  q.v[0] = {{x0, y0}, color, {0, 0}};
  q.v[1] = {{x1, y0}, color, {1, 0}};
  q.v[2] = {{x1, y1}, color, {1, 1}};
  q.v[3] = {{x0, y1}, color, {0, 1}};
  return true;
}

void ScaledCopies::EndFrame() {
  std::erase_if(entries_, [this](const Entry& e) {
    if (e.lastFrame == frame_) return false;
    bytes_ -= static_cast<size_t>(e.width) * e.height * 4;
    if (renderer_) SDL_DestroyTexture(e.copy);
    return true;
  });
  // Advanced after the sweep, so a copy has to be used again in the next frame to survive it.
  ++frame_;
}

}  // namespace platform
