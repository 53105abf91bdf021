/*
 * Keeps the column of caught fish and the way each row is drawn while dragged. A catch first calls
 * MoveDown, which hangs the rows on the plane and slides it, then Add, which puts a new row at the
 * free anchor. OnMoveDone hands the rows back to the anchor once a slide is over, and Remove
 * closes the gap a row leaves. Items holds the rows still in the list, while _made holds every
 * copy until Clear, wherever it was dropped.
 */
#include "minigames/fishing/FishList.h"

#include <algorithm>
#include <string>

#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(BoardShip);
FARM_REGISTER_COMPONENT(FishList);

using platform::SpriteMaskInteraction;

void BoardShip::Describe(Schema<BoardShip>& s) {
  s.Field("DragBehaviour", &BoardShip::DragBehaviour).Required();
  s.Field("Collider2D", &BoardShip::Collider2D).Required();
  s.Field("Sprites", &BoardShip::Sprites).Required().MinLength(1);
  s.Field("Transform", &BoardShip::Transform).Required();
  s.Method("Activate", &BoardShip::Activate);
  s.Method("SetAlfa", &BoardShip::SetAlfa);
}

void BoardShip::Awake() {
  DragBehaviour->OnBeginDragEvent.AddListener([this] { OnBeginDrag(); });
  DragBehaviour->OnDropFailedEvent.AddListener([this] { OnEndDrag(); });
  // A release over no zone refuses nothing, but the row comes back all the same.
  DragBehaviour->OnEndDragEvent.AddListener([this] {
    farm::DragBehaviour* drag = DragBehaviour.Get();
    if (drag && !drag->IsSuccessfullDrop()) OnEndDrag();
  });
}

void BoardShip::OnBeginDrag() {
  StopAllRoutines();
  // Stopping the routines also cancels a waiting MaskBack, which can then no longer clear this
  // flag; left set, it would make the next OnEndDrag return early and the row would stay unmasked.
  _isMaskPending = false;
  SetMasked(false);
}

void BoardShip::OnEndDrag() {
  // One release may arrive through both the failed-drop and the end-drag listener; the pending
  // flag lets the first start the delay and the second do nothing.
  if (!Owner().ActiveInHierarchy() || _isMaskPending) return;
  _isMaskPending = true;
  StartRoutine(MaskBack());
}

Routine BoardShip::MaskBack() {
  co_await Seconds(MaskBackDelay);
  _isMaskPending = false;
  SetMasked(true);
}

void BoardShip::SetMasked(bool masked) {
  for (auto& sprite : Sprites) {
    if (platform::SpriteRenderer* r = sprite.Get()) {
      r->MaskInteraction =
          masked ? SpriteMaskInteraction::VisibleInsideMask : SpriteMaskInteraction::None;
    }
  }
}

// Empty handles are skipped, so a row with no sprites left counts as masked.
bool BoardShip::IsMasked() const {
  for (auto& sprite : Sprites) {
    const platform::SpriteRenderer* r = sprite.Get();
    if (r && r->MaskInteraction != SpriteMaskInteraction::VisibleInsideMask) return false;
  }
  return true;
}

void BoardShip::Activate() {
  Collider2D->SetEnabled(true);
  SetAlfa(1);
}

void BoardShip::SetAlfa(float value) {
  for (auto& sprite : Sprites) {
    if (platform::SpriteRenderer* r = sprite.Get()) r->Color.a = value;
  }
}

void FishListItem::Describe(Schema<FishListItem>& s) {
  s.Field("Item", &FishListItem::Item).Required();
  s.Field("Type", &FishListItem::Type);
}

void FishList::Describe(Schema<FishList>& s) {
  s.Field("CounterText", &FishList::CounterText);
  s.Field("ItemSize", &FishList::ItemSize);
  s.Field("Items", &FishList::Items);
  s.Field("FishItems", &FishList::FishItems).MinLength(1);
  s.Field("Plane", &FishList::Plane).Required();
  s.Field("Transform", &FishList::Transform).Required();
  s.Field("PlaneTransform", &FishList::PlaneTransform).Required();
  s.Field("FishPoint", &FishList::FishPoint).Required();
  s.Field("FishFlipPoint", &FishList::FishFlipPoint).Required();
  s.Method("Clear", &FishList::Clear);
  s.Method("MoveDown", &FishList::MoveDown);
  s.Method("MoveUp", &FishList::MoveUp);
  s.Method("Remove", &FishList::Remove);
  s.Method("OnMoveDone", &FishList::OnMoveDone);
  s.Method("ActivateFishes", &FishList::ActivateFishes);
  s.Method("UpdateCounterText", &FishList::UpdateCounterText);
}

void FishList::Clear() {
  Items.clear();
  platform::Transform* plane = PlaneTransform.Get();
  // Everything under the anchor except the plane is destroyed, whether the list made it or not, so
  // nothing lasting may be placed there. The plane itself is reused for the next slides.
  for (auto& child : ChildSnapshot(Transform->Owner().Children())) {
    GameObject* g = child.Get();
    if (g && (!plane || g != &plane->Owner())) platform::Destroy(g);
  }
  if (plane) {
    for (auto& child : ChildSnapshot(plane->Owner().Children())) {
      if (GameObject* g = child.Get()) platform::Destroy(g);
    }
  }
  // Rows dropped into the basket are no longer under the list, but they are still its rows.
  for (auto& row : _made) {
    if (GameObject* g = row.Get()) platform::Destroy(g);
  }
  _made.clear();
  // Slides leave the plane shifted; this removes the offset they added up.
  if (plane) plane->SetLocalPosition({0, 0, 0});
  UpdateCounterText();
}

void FishList::Add(FishType fishType) {
  const FishListItem* entry = nullptr;
  for (const FishListItem& item : FishItems) {
    // An entry without a template is passed over, so a later entry of the same type can still
    // serve.
    if (item.Type == fishType && item.Item) {
      entry = &item;
      break;
    }
  }
  if (!entry) {
    LogWarning("FishList '{0}': no row for fish type {1}", Owner().Name,
               std::to_string(static_cast<int>(fishType)));
    return;
  }
  Scene* scene = Owner().GetScene();
  if (!scene) return;
  GameObject* copy = scene->Instantiate(entry->Item->Owner(), &Transform->Owner());
  copy->GetTransform().SetLocalPosition({0, 0, 0});
  copy->SetActive(true);
  // Recorded before the BoardShip check, so Clear also finds a copy that has no such component.
  _made.emplace_back(copy);
  if (BoardShip* row = copy->GetComponent<BoardShip>()) Items.emplace_back(row);
  UpdateCounterText();
}

// Rows move by hanging on the plane while it slides. With ItemSize 0.2, rows at 0 and -0.2 end at
// -0.2 and -0.4, and the anchor's origin is free.
void FishList::MoveDown() {
  for (auto& row : Items) {
    if (BoardShip* r = row.Get()) r->GetTransform().SetParent(PlaneTransform.Get(), true);
  }
  Vector3 p = PlaneTransform->Position();
  p.y -= ItemSize;
  Plane->StartMove(p);
}

void FishList::MoveUp(BoardShip* item) {
  if (item) {
    // Items runs from oldest to newest, so the loop takes the rows below the item and stops there.
    // With rows A, B and C at -0.4, -0.2 and 0, taking out B moves A up to -0.2 and leaves C
    // alone.
    for (auto& row : Items) {
      BoardShip* r = row.Get();
      if (r == item) break;
      if (r) r->GetTransform().SetParent(PlaneTransform.Get(), true);
    }
    std::erase_if(Items, [&](const Handle<BoardShip>& row) { return row.Get() == item; });
  } else {
    for (auto& row : Items) {
      if (BoardShip* r = row.Get()) r->GetTransform().SetParent(PlaneTransform.Get(), true);
    }
  }
  Vector3 p = PlaneTransform->Position();
  p.y += ItemSize;
  Plane->StartMove(p);
}

void FishList::Remove(BoardShip* item) {
  MoveUp(item);
  // Counted after MoveUp, which is what takes the row out of Items.
  UpdateCounterText();
}

// Without this the rows would stay on the plane, and a later MoveUp would also carry the newer
// rows that should keep their place.
void FishList::OnMoveDone() {
  for (auto& row : Items) {
    if (BoardShip* r = row.Get()) r->GetTransform().SetParent(Transform.Get(), true);
  }
}

void FishList::ActivateFishes() {
  for (auto& row : Items) {
    if (BoardShip* r = row.Get()) r->Activate();
  }
}

Vector3 FishList::GetFishPosition() const {
  Vector3 p = Transform->Position();
  p.z -= 1;
  return p;
}

void FishList::UpdateCounterText() {
  if (platform::TextRenderer* text = CounterText.Get()) {
    text->SetText(std::to_string(Items.size()));
  }
}

int FishList::MadeRows() const {
  int n = 0;
  // A handle may still resolve to an object already marked as destroyed, so both are tested.
  for (auto& row : _made) n += row.Get() && !row->IsDestroyed() ? 1 : 0;
  return n;
}

}  // namespace farm
