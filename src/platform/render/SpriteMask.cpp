/*
 * Keeps each enabled mask on the DrawList, works out its world rectangle and picks the mask that
 * governs an object. For searches the same list that OnEnable and OnDisable maintain, so a
 * disabled mask clips nothing. WorldRect is computed afresh on each call from the current sprite,
 * size and transform.
 */
#include "platform/render/SpriteMask.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/DrawList.h"
#include "platform/render/SpriteAtlas.h"

namespace platform {

FARM_REGISTER_COMPONENT(SpriteMask);
// The numbers are the enumerators' values, so the two must change together.
static const bool maskInteractionNames =
    RegisterEnumNames<SpriteMaskInteraction>({{"None", 0}, {"VisibleInsideMask", 1}});

void SpriteMask::Describe(Schema<SpriteMask>& s) {
  s.Field("Sprite", &SpriteMask::Sprite)
      .Field("Size", &SpriteMask::Size)
      .Field("Pivot", &SpriteMask::Pivot);
}

// The list holds plain pointers, so the mask must leave it before its memory goes.
SpriteMask::~SpriteMask() { DrawList::Instance().RemoveMask(this); }
void SpriteMask::OnEnable() { DrawList::Instance().AddMask(this); }
void SpriteMask::OnDisable() { DrawList::Instance().RemoveMask(this); }

Bounds2D SpriteMask::WorldRect() const {
  Bounds2D local;
  if (const platform::Sprite* s = Sprite.Get()) {
    local = s->LocalBounds();
  } else {
    Vector2 min{-Pivot.x * Size.x, -Pivot.y * Size.y};
    local = {min, min + Size};
  }
  const Matrix34& m = GetTransform().LocalToWorld();
  // Starts inside out, so the first corner replaces both ends.
  Bounds2D out{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of i picks x and bit 1 picks y: i = 2 is left, top. A turned rectangle can have its
    // extreme at any corner, so all four are tried.
    Vector3 p =
        m.MultiplyPoint({i & 1 ? local.Max.x : local.Min.x, i & 2 ? local.Max.y : local.Min.y, 0});
    out.Min = {std::min(out.Min.x, p.x), std::min(out.Min.y, p.y)};
    out.Max = {std::max(out.Max.x, p.x), std::max(out.Max.y, p.y)};
  }
  return out;
}

const SpriteMask* SpriteMask::For(const GameObject& object) {
  const auto& masks = DrawList::Instance().Masks();
  if (masks.empty()) return nullptr;
  const SpriteMask* best = nullptr;
  size_t bestDepth = SIZE_MAX;
  for (const SpriteMask* m : masks) {
    // How many levels above `object` the mask's parent is; roots share the scene.
    const GameObject* maskParent = m->Owner().Parent();
    // 0 for a mask on the object or a sibling, 1 for a sibling of its parent. For a root mask the
    // walk ends at null, which equals its null parent.
    size_t depth = 0;
    const GameObject* a = object.Parent();
    while (a && a != maskParent) {
      a = a->Parent();
      ++depth;
    }
    if (a != maskParent) continue;
    // Strictly less, so of two masks at the same depth the earlier in the list wins.
    if (depth < bestDepth) {
      best = m;
      bestDepth = depth;
    }
  }
  return best;
}

}  // namespace platform
