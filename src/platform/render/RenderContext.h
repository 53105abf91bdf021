#pragma once
#include <SDL.h>

namespace platform {

class Camera;
class SpriteBatch;

// What a renderable's Draw gets: the renderer, the camera's mapping and the batch.
struct RenderContext {
  SDL_Renderer* renderer = nullptr;
  const Camera* camera = nullptr;
  int outputWidth = 0;  // pixels
  int outputHeight = 0;
  // The active clip (sprite mask) in output pixels, top-left origin; w <= 0 means none.
  SDL_Rect clip{0, 0, 0, 0};
  // The camera's mapping from world units to output pixels.
  float pixelsPerUnit = 1;
  float cameraX = 0;
  float cameraY = 0;
  // Quads of the same texture drawn in one call; see Renderable::UsesBatch.
  SpriteBatch* batch = nullptr;

  // Output pixels (top-left origin) of a world point.
  SDL_FPoint WorldToOutput(float x, float y) const {
    return {(x - cameraX) * pixelsPerUnit + outputWidth * 0.5f,
            outputHeight * 0.5f - (y - cameraY) * pixelsPerUnit};
  }
};

}  // namespace platform
