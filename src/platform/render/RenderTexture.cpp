/*
 * Owns one streaming SDL texture together with the renderer epoch it was made in. Create must
 * succeed before an upload can, and both uploads and viewers reach the texture through Texture(),
 * which hides it once that renderer has been detached.
 */
#include "platform/render/RenderTexture.h"

#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"

namespace platform {

RenderTexture::~RenderTexture() { Release(); }

SDL_Texture* RenderTexture::Texture() const {
  return epoch_ == RenderSystem::RendererEpoch() ? texture_ : nullptr;
}

// A texture from an earlier epoch is only forgotten, since it went with its renderer. The frame
// number is kept, so it goes on counting across Create.
void RenderTexture::Release() {
  if (SDL_Texture* t = Texture()) SDL_DestroyTexture(t);
  texture_ = nullptr;
  width_ = height_ = 0;
}

bool RenderTexture::Create(int width, int height, Format format, SDL_Renderer* renderer) {
  Release();
  if (!renderer && RenderSystem::Instance()) renderer = RenderSystem::Instance()->Renderer();
  if (!renderer || width <= 0 || height <= 0) return false;
  // The U and V planes are half as wide and high, so odd sizes are refused.
  if (format == Format::Yuv420 && (width % 2 || height % 2)) return false;
  Uint32 pixelFormat = format == Format::Rgba ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_IYUV;
  texture_ = SDL_CreateTexture(renderer, pixelFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture_) {
    LogWarning("Cannot make a {0}x{1} texture: {2}", width, height, SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  epoch_ = RenderSystem::RendererEpoch();
  width_ = width;
  height_ = height;
  format_ = format;
  return true;
}

bool RenderTexture::UploadRgba(const void* pixels, int pitch) {
  SDL_Texture* t = Texture();
  // A row needs 4 bytes a pixel: 100 pixels wide takes a pitch of at least 400.
  if (!t || format_ != Format::Rgba || !pixels || pitch < width_ * 4) return false;
  if (SDL_UpdateTexture(t, nullptr, pixels, pitch) != 0) return false;
  // The pointer stays the same while the pixels change, so the batch has to be told.
  SpriteBatch::TextureChanged(t);
  ++frames_;
  return true;
}

bool RenderTexture::UploadYuv(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch,
                              const uint8_t* v, int vPitch) {
  SDL_Texture* t = Texture();
  if (!t || format_ != Format::Yuv420 || !y || !u || !v) return false;
  if (yPitch < width_ || uPitch < width_ / 2 || vPitch < width_ / 2) return false;
  if (SDL_UpdateYUVTexture(t, nullptr, y, yPitch, u, uPitch, v, vPitch) != 0) return false;
  SpriteBatch::TextureChanged(t);
  ++frames_;
  return true;
}

}  // namespace platform
