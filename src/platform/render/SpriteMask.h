#pragma once
#include "platform/core/Component.h"
#include "platform/render/Bounds2D.h"
#include "platform/render/SpriteRef.h"

namespace platform {

// How a renderer meets sprite masks: not at all, or drawn only inside its mask.
enum class SpriteMaskInteraction { None, VisibleInsideMask };

// A rectangular mask. A renderer drawn inside masks is clipped by the mask that shares the
// nearest parent with it: a mask on the renderer's own object, on a sibling of it, or on a sibling
// of one of its ancestors (scene roots are siblings too). With no such mask it is not drawn.
// The rectangle is the sprite's bounds when Sprite is set, otherwise Size around Pivot; the
// transform places it (scale included: a mask whose local scale x is 0.5 clips to half its
// width, towards its pivot), and the clip is the axis-aligned rectangle around it.
class SpriteMask : public Component {
 public:
  SpriteRef Sprite;
  Vector2 Size{1, 1};         // world units before scale
  Vector2 Pivot{0.5f, 0.5f};  // normalised, bottom-left origin

  ~SpriteMask() override;
  void OnEnable() override;
  void OnDisable() override;

  Bounds2D WorldRect() const;
  // The mask that clips renderers on `object`, or null.
  static const SpriteMask* For(const GameObject& object);

  static void Describe(Schema<SpriteMask>& s);
};

}  // namespace platform
