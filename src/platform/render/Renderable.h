#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

struct RenderContext;

// Which pass draws a renderable: the world through the camera, then the screen-space UI, then
// the overlay (the fade) over everything.
enum class RenderPass { World = 0, UI = 1, Overlay = 2 };

// A component that draws. It registers with the draw list while active and enabled; the list is
// sorted by pass, then SortingOrder, then z (larger z is farther and drawn first), then the order
// of registration. Subclasses that override OnEnable/OnDisable call these versions too.
class Renderable : public Component {
 public:
  int SortingOrder = 0;
  ~Renderable() override;
  void OnEnable() override;
  void OnDisable() override;

  virtual RenderPass Pass() const { return RenderPass::World; }
  virtual float SortZ() const;
  virtual void Draw(RenderContext& ctx) = 0;
  // World-space bounds (for culling and hit tests); false when unknown.
  virtual bool WorldBounds(Vector2& min, Vector2& max) const {
    (void)min;
    (void)max;
    return false;
  }
  // True when Draw adds its geometry only through ctx.batch. Otherwise the batch is flushed
  // before Draw, so direct SDL calls keep their place in the draw order.
  virtual bool UsesBatch() const { return false; }
  // True when the renderable is drawn only inside its sprite mask (see SpriteMask.h).
  virtual bool DrawnInsideMask() const { return false; }

  uint64_t RegistrationOrder() const { return registration_; }

 private:
  friend class RenderSystem;
  friend class DrawList;
  uint64_t registration_ = 0;
  int listIndex_ = -1;
};

}  // namespace platform
