/*
 * Keeps a worm wriggling between two limits, with its sound, and shows a hint arrow around drags.
 * Start ties the drag events to the arrow, fixes the limits and then starts the two endless
 * routines, Wriggle and WriggleSound.
 */
#include "minigames/eggs/Worm.h"

#include "minigames/eggs/EggsSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "shell/GameManager.h"
#include "toolkit/DragBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(Worm);

void Worm::Describe(Schema<Worm>& s) {
  s.Field("EggsSceneManager", &Worm::EggsSceneManager);
  s.Field("Arrow", &Worm::Arrow);
  s.Field("MoveRange", &Worm::MoveRange);
  s.Method("StartMove", &Worm::StartMove);
}

void Worm::Start() {
  GameManager::Instance().PlayFarmSound("MagicWormAppear", 1);
  _dragBehaviour = Owner().GetComponent<DragBehaviour>();
  if (DragBehaviour* drag = _dragBehaviour.Get()) {
    // The listeners hold a handle instead of a bare pointer, so an event that comes after the worm
    // is gone does nothing.
    Handle<Worm> self(this);
    drag->OnBeginDragEvent.AddListener([self] {
      if (Worm* w = self.Get()) w->OnBeginDrag();
    });
    drag->OnEndDragEvent.AddListener([self] {
      if (Worm* w = self.Get()) w->OnEndDrag();
    });
  }
  _transform = &GetTransform();
  const float x = _transform->Position().x;
  // Half the range lies on each side: a worm at x = 1 with a range of 0.4 turns at 0.8 and 1.2.
  // The limits must be set before StartMove, as Wriggle steers by them.
  _maxLeft = x - MoveRange * 0.5f;
  _maxRight = x + MoveRange * 0.5f;
  _spriteRenderer = Owner().GetComponent<SpriteRenderer>();
  StartMove();
  ShowArrow();
}

void Worm::StartMove() {
  if (!Owner().ActiveInHierarchy()) return;
  StartRoutine(Wriggle());
  StartRoutine(WriggleSound());
}

Routine Worm::Wriggle() {
  while (true) {
    if (!_transform) _transform = &GetTransform();
    if (SpriteRenderer* sprite = _spriteRenderer.Get()) {
      sprite->FlipX = _moveDirection == Vector3{1, 0, 0};
    }
    _transform->Translate(_moveDirection * (Time::DeltaTime() * WriggleSpeed), true);
    co_await NextFrame;
    const float x = _transform->Position().x;
    // The direction is set by the side, not toggled, so a worm beyond a limit heads back instead
    // of flipping on each frame.
    if (x >= _maxRight) _moveDirection = {-1, 0, 0};
    if (x <= _maxLeft) _moveDirection = {1, 0, 0};
  }
}

Routine Worm::WriggleSound() {
  while (true) {
    GameManager::Instance().PlaySound(SoundType::Farm, "WormMove", 3);
    const float interval = SoundInterval;
    co_await Seconds(interval);
  }
}

void Worm::OnBeginDrag() {
  HideArrow();
  GameManager::Instance().PlaySound(SoundType::Farm, "PickWorm", 4);
}

// A worm let go before any has been eaten gets its arrow back; ShowArrow checks the manager's
// flag.
void Worm::OnEndDrag() { ShowArrow(); }

void Worm::ShowArrow() {
  GameObject* arrow = Arrow.Get();
  farm::EggsSceneManager* manager = EggsSceneManager.Get();
  if (arrow && manager && manager->IsFirstTime) arrow->SetActive(true);
}

void Worm::HideArrow() {
  if (GameObject* arrow = Arrow.Get()) arrow->SetActive(false);
}

}  // namespace farm
