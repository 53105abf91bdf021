/*
 * Decides whether a released item may stay, and keeps track of it. OnDrop finds the DragBehaviour
 * on the dragged object, checks drag state, room and type, and answers through the item's
 * OnDropFailed or OnSccessfullDrop. The count and DragItem change together on acceptance and are
 * cleared together by Reset. The other helpers act on DragItem alone, so they reach just the last
 * accepted item.
 */
#include "toolkit/Dropzone.h"

#include "platform/core/TypeRegistry.h"
#include "shell/GeneralSettings.h"
#include "toolkit/DragBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(Dropzone);

void Dropzone::Describe(Schema<Dropzone>& s) {
  s.Field("MaxDropCount", &Dropzone::MaxDropCount)
      .Field("DragItem", &Dropzone::DragItem)
      .Field("UseLocalPosition", &Dropzone::UseLocalPosition)
      .Field("UseDropPosition", &Dropzone::UseDropPosition)
      .Field("IsSetParent", &Dropzone::IsSetParent)
      .Field("DropPosition", &Dropzone::DropPosition)
      .Field("DestroyDragItemOnReset", &Dropzone::DestroyDragItemOnReset)
      .Field("Type", &Dropzone::Type)
      .Field("OnDropEvent", &Dropzone::OnDropEvent)
      .Method("Reset", &Dropzone::Reset)
      .Method("SetActiveDragItem", &Dropzone::SetActiveDragItem)
      .Method("DestroyDragItem", &Dropzone::DestroyDragItem);
}

bool Dropzone::Accepts(DropzoneType zone, DropzoneType item) {
  // Tested first, so even a zone of type Any or Ignore turns such an item away.
  if (item == DropzoneType::Ignore) return false;
  // Any is a wildcard only on the zone's side: an item of type Any fits no zone but one of type
  // Any.
  return zone == DropzoneType::Any || zone == item;
}

void Dropzone::Awake() { _transform = &GetTransform(); }

void Dropzone::OnDrop(PointerEventData& eventData) {
  if (GeneralSettings::IsBlockInput) return;
  GameObject* dragged = eventData.PointerDrag.Get();
  // The item's name runs straight into "was dropped on".
  LogInfo("{0}was dropped on {1}", dragged ? dragged->Name : std::string(), Owner().Name);
  if (!dragged) return;
  DragBehaviour* item = dragged->GetComponent<DragBehaviour>();
  if (!item) return;

  // With MaxDropCount 2, counts of 0 and 1 leave room and 2 does not. The count does not fall when
  // an item is dragged away; only Reset lowers it.
  bool hasRoom = MaxDropCount == 0 || _currentDropCount < MaxDropCount;
  if (!item->IsDragStarted || !hasRoom || !Accepts(Type, item->Type)) {
    item->OnDropFailed();
    return;
  }
  DragItem = item;
  ++_currentDropCount;

  platform::Transform& zone = GetTransform();
  platform::Transform& itemTransform = item->GetTransform();
  // Re-parenting comes first so that the placement below has the last word on the position.
  if (IsSetParent) itemTransform.SetParent(&zone, true);
  if (UseDropPosition) {
    if (UseLocalPosition) {
      // Each drop moves the zone on by DropPosition, so items line up in a row.
      zone.SetPosition(zone.Position() + DropPosition);
      // With a DropPosition x of 2, drops on a zone that starts at x 0 land at 2, 4 and 6.
      itemTransform.SetPosition(zone.Position());
    } else {
      // Here DropPosition is a world position, not an offset from the zone.
      itemTransform.SetPosition(DropPosition);
    }
  }
  // Listeners already see the new DragItem and count. If one leaves IsBlockInput set, the
  // OnSccessfullDrop call below returns without recording the success.
  OnDropEvent.Invoke();
  item->OnSccessfullDrop();
}

void Dropzone::Reset() {
  if (DestroyDragItemOnReset) {
    if (DragBehaviour* item = DragItem.Get()) platform::Destroy(item->GetGameObject());
  }
  DragItem.Reset();
  _currentDropCount = 0;
}

void Dropzone::SetActiveDragItem(bool isActive) {
  if (DragBehaviour* item = DragItem.Get()) item->Owner().SetActive(isActive);
}

void Dropzone::DestroyDragItem() {
  // The count is left alone, so the place stays taken until Reset.
  if (DragBehaviour* item = DragItem.Get()) platform::Destroy(item->GetGameObject());
}

}  // namespace farm
