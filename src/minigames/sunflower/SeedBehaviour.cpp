/*
 * Pours seeds while the bag overlaps a drop zone and keeps the seconds each zone has received.
 * Drag events set _isDrag and the tilt, trigger events start or stop Pour, and Pour raises the
 * zone's drop event once the time is full. _isSeedActive keeps a second pour from starting beside
 * the first. IsReturnOnFail is off during a pour, so a bag let go then is left for Pour to send
 * back.
 */
#include "minigames/sunflower/SeedBehaviour.h"

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider2D.h"
#include "shell/GameManager.h"
#include "toolkit/AnimationCurveBehaviour.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"

namespace farm {

FARM_REGISTER_COMPONENT(SeedBehaviour);

void SeedBehaviour::Describe(Schema<SeedBehaviour>& s) {
  using Self = SeedBehaviour;
  s.Field("BoxCollider2D", &Self::BoxCollider2D).Required();
  s.Field("SceneManager", &Self::SceneManager);
  s.Field("DragBehaviour", &Self::DragBehaviour).Required();
  s.Field("DropSeeds", &Self::DropSeeds).Required();
  s.Field("AnimationCurveBehaviour", &Self::AnimationCurveBehaviour).Required();
  s.Field("SeedDropTime", &Self::SeedDropTime);
  s.Method("DeactivateSeeds", &Self::DeactivateSeeds);
  s.Method("ResetToDefault", &Self::ResetToDefault);
}

void SeedBehaviour::Awake() {
  // Keeps a repeated Awake from adding the listeners twice. They hold a handle, so an event that
  // arrives after the bag is gone does nothing.
  if (_listening) return;
  _listening = true;
  Handle<SeedBehaviour> self(this);
  DragBehaviour->OnBeginDragEvent.AddListener([self] {
    if (SeedBehaviour* s = self.Get()) s->OnBeginDrag();
  });
  DragBehaviour->OnEndDragEvent.AddListener([self] {
    if (SeedBehaviour* s = self.Get()) s->OnEndDrag();
  });
}

void SeedBehaviour::OnBeginDrag() {
  AnimationCurveBehaviour->StartAnimate();
  _isDrag = true;
}

void SeedBehaviour::OnEndDrag() {
  _isDrag = false;
  // A drag cut short by putting the bag away needs no tilt back.
  if (DragBehaviour->IsReturnOnFail && Owner().ActiveInHierarchy())
    AnimationCurveBehaviour->Revert();
}

bool SeedBehaviour::IsDropzone(const platform::Collider2D& other) {
  return other.GetGameObject() && other.Owner().CompareTag("Dropzone");
}

void SeedBehaviour::SetColliderEnabled(bool enabled) {
  if (platform::BoxCollider2D* c = BoxCollider2D.Get()) c->SetEnabled(enabled);
}

void SeedBehaviour::OnTriggerEnter2D(platform::Collider2D& other) {
  if (!_isDrag) return;
  // The old pour has to end first, because ActivateSeeds returns at once while _isSeedActive is
  // set. The seconds already poured stay in SeedItems.
  if (_isSeedActive) DeactivateSeeds();
  if (!IsDropzone(other)) return;
  if (Dropzone* zone = other.Owner().GetComponent<Dropzone>()) {
    StopAllRoutines();
    ActivateSeeds(*zone);
  }
}

// Unlike the enter event this does not ask for _isDrag, which is how a bag at rest on a zone comes
// to pour.
void SeedBehaviour::OnTriggerStay2D(platform::Collider2D& other) {
  if (_isSeedActive || !IsDropzone(other)) return;
  if (Dropzone* zone = other.Owner().GetComponent<Dropzone>()) {
    StopAllRoutines();
    ActivateSeeds(*zone);
  }
}

void SeedBehaviour::OnTriggerExit2D(platform::Collider2D& other) {
  if (!IsDropzone(other)) return;
  // With two zones overlapped, leaving the one that is not being filled must not end the current
  // pour.
  if (_currentSeedItem && _currentSeedItem.Get() == other.GetGameObject()) DeactivateSeeds();
}

float SeedBehaviour::PouredInto(const GameObject* zone) const {
  for (const SeedItem& item : SeedItems) {
    if (item.Obj.Get() == zone) return item.Time;
  }
  return 0;
}

void SeedBehaviour::ActivateSeeds(Dropzone& dropzone) {
  if (_isSeedActive) return;
  _isSeedActive = true;
  GameObject* zoneObject = &dropzone.Owner();
  size_t index = SeedItems.size();
  for (size_t i = 0; i < SeedItems.size(); ++i) {
    if (SeedItems[i].Obj.Get() == zoneObject) index = i;
  }
  // A zone met for the first time starts at zero. Pour is given the index and not a reference,
  // since push_back can move the items.
  if (index == SeedItems.size()) SeedItems.push_back({zoneObject, 0});
  _currentSeedItem = zoneObject;
  StartRoutine(Pour(index, Handle<Dropzone>(&dropzone)));
}

Routine SeedBehaviour::Pour(size_t item, Handle<Dropzone> zone) {
  DragBehaviour->IsReturnOnFail = false;
  DropSeeds->SetActive(true);
  GameManager::Instance().PlayFarmSound("SeedsSoundLong", 0);
  // Time adds up over tries: with SeedDropTime 1, a zone left after 0.4 seconds needs 0.6 more.
  while (item < SeedItems.size() && SeedItems[item].Time < SeedDropTime) {
    SeedItems[item].Time += Time::DeltaTime();
    co_await NextFrame;
  }
  DropSeeds->SetActive(false);
  SetColliderEnabled(true);
  _isSeedActive = false;
  // OnEndDrag skipped the tilt back if the bag was released during the pour, so both tilt and bag
  // are returned here.
  if (!_isDrag) {
    AnimationCurveBehaviour->Revert();
    DragBehaviour->Return();
  }
  if (Dropzone* z = zone.Get()) z->OnDropEvent.Invoke();
  DragBehaviour->IsReturnOnFail = true;
}

void SeedBehaviour::DeactivateSeeds() {
  GameManager::Instance().StopSound(SoundType::Farm, 0);
  _currentSeedItem.Reset();
  // This cuts Pour off before its closing lines, so no drop event is raised. The state those lines
  // would have restored is set by hand here.
  StopAllRoutines();
  _isSeedActive = false;
  SetColliderEnabled(true);
  DragBehaviour->IsReturnOnFail = true;
  DropSeeds->SetActive(false);
}

void SeedBehaviour::ResetToDefault() {
  StopAllRoutines();
  SeedItems.clear();
  _currentSeedItem.Reset();
  _isSeedActive = false;
  _isDrag = false;
  SetColliderEnabled(true);
  DragBehaviour->IsReturnOnFail = true;
  DropSeeds->SetActive(false);
}

}  // namespace farm
