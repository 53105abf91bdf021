/*
 * Renders a text into an SDL texture and reuses it while the text, pixel size, alignment and
 * renderer stay the same. Update first drops a texture that belongs to another renderer, then
 * compares the request with the stored one, and only then renders.
 */
#include "platform/render/TextTexture.h"

#include <SDL_ttf.h>

#include "platform/core/Log.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderSystem.h"

namespace platform {

TextTexture::~TextTexture() { Release(); }

void TextTexture::Release() {
  // Destroying a renderer frees its textures, so a handle from an earlier epoch is forgotten, not
  // destroyed a second time.
  if (texture_ && epoch_ == RenderSystem::RendererEpoch()) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  valid_ = false;
  width_ = height_ = 0;
}

bool TextTexture::Update(SDL_Renderer* renderer, std::string_view text, int pixelSize, int column) {
  if (epoch_ != RenderSystem::RendererEpoch() || renderer != renderer_) {
    if (epoch_ != RenderSystem::RendererEpoch()) texture_ = nullptr;  // freed with its renderer
    Release();
    renderer_ = renderer;
    epoch_ = RenderSystem::RendererEpoch();
  }
  // A failed attempt is remembered as well: valid_ with a null texture returns false without
  // trying, or logging, again until the request changes or Release is called.
  if (valid_ && text == text_ && pixelSize == pixelSize_ && column == column_) {
    return texture_ != nullptr;
  }
  // Release clears valid_, so it has to come before the new request is stored.
  Release();
  text_ = std::string(text);
  pixelSize_ = pixelSize;
  column_ = column;
  valid_ = true;
  if (text_.empty() || !renderer) return false;
  TTF_Font* font = Fonts::Instance().Get(pixelSize);
  if (!font) return false;
  // Alignment is a setting of the font object, so it is set before each render.
  TTF_SetFontWrappedAlign(font, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                              : TTF_WRAPPED_ALIGN_RIGHT);
  // A wrap length of 0 breaks lines only at newlines.
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), SDL_Color{255, 255, 255, 255}, 0);
  ++renders_;
  if (!surface) {
    LogWarning("Cannot draw the text \"{0}\": {1}", text_, TTF_GetError());
    return false;
  }
  texture_ = SDL_CreateTextureFromSurface(renderer, surface);
  width_ = surface->w;
  height_ = surface->h;
  SDL_FreeSurface(surface);
  if (!texture_) return false;
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  return true;
}

}  // namespace platform
