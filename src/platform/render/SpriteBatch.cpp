#include "platform/render/SpriteBatch.h"

namespace platform {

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
    SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(quads_ * 4),
                       indices_.data(), static_cast<int>(indexCount));
  }
  ++drawCalls_;
  totalQuads_ += static_cast<int>(quads_);
  quads_ = 0;
}

}  // namespace platform
