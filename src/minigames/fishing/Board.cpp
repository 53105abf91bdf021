/*
 * Keeps a board of fish items looked up by type, each shown dimmed or in full. Activate lights the
 * item of a type and passes a progress step to the scene manager, while GetItemPosition gives the
 * transform of that item. Both go through Find.
 */
#include "minigames/fishing/Board.h"

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace farm {

FARM_REGISTER_COMPONENT(Board);

void FishItem::Describe(Schema<FishItem>& s) {
  s.Field("Sprites", &FishItem::Sprites)
      .Field("ResetScript", &FishItem::ResetScript)
      .Field("Type", &FishItem::Type)
      .Field("Transform", &FishItem::Transform)
      .Field("BoxCollider2D", &FishItem::BoxCollider2D)
      .Field("IsActive", &FishItem::IsActive);
}

void FishItem::Activate() {
  IsActive = true;
  SetAlfa(1);
}

// Back to the waiting state: collider off, not active and half transparent, where Activate sets
// the alpha to 1.
void FishItem::Reset() {
  if (platform::BoxCollider2D* c = BoxCollider2D.Get()) c->SetEnabled(false);
  IsActive = false;
  if (farm::Reset* r = ResetScript.Get()) r->ResetToDefault();
  SetAlfa(0.5f);
}

void FishItem::SetAlfa(float value) {
  for (auto& sprite : Sprites) {
    if (platform::SpriteRenderer* r = sprite.Get()) r->Color.a = value;
  }
}

void Board::Describe(Schema<Board>& s) {
  s.Base<farm::Reset>("Reset");
  s.Field("SceneManager", &Board::SceneManager).Required();
  s.Field("FishItems", &Board::FishItems);
  s.Method("Activate", &Board::Activate);
  s.Method("ActivateColliders", &Board::ActivateColliders);
  s.Method("ResetToDefault", &Board::ResetToDefault);
}

// The first item of the type wins, and null means there is none. The pointer leads into FishItems,
// so it must not be kept across a change of that list.
FishItem* Board::Find(FishType type) {
  for (FishItem& item : FishItems) {
    if (item.Type == type) return &item;
  }
  return nullptr;
}

void Board::Activate(FishType type) {
  if (FishItem* item = Find(type)) {
    if (!item->IsActive) item->Activate();
  }
  // Progress is reported on each call, even when the item was already active or the type is not on
  // the board.
  SceneManager->UpdateProgress();
}

platform::Transform* Board::GetItemPosition(FishType type) {
  FishItem* item = Find(type);
  return item ? item->Transform.Get() : nullptr;
}

void Board::ActivateColliders() {
  for (FishItem& item : FishItems) {
    if (platform::BoxCollider2D* c = item.BoxCollider2D.Get()) c->SetEnabled(true);
  }
}

void Board::ResetToDefault() {
  UpdateTransform();
  UpdateValues();
}

}  // namespace farm
