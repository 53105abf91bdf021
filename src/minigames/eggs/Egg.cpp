/*
 * Moves a laid egg down frame by frame and settles its fate at the first contact. _isTriggered
 * links the two: OnTriggerEnter2D sets it, which ends the Fall loop and makes later contacts count
 * for nothing, so an egg either scores or breaks, and does so once.
 */
#include "minigames/eggs/Egg.h"

#include "minigames/eggs/EggsSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "shell/GameManager.h"

namespace farm {

FARM_REGISTER_COMPONENT(Egg);

void Egg::Describe(Schema<Egg>& s) {
  s.Field("BreakSprite", &Egg::BreakSprite);
  s.Field("Speed", &Egg::Speed);
  s.Field("SceneManager", &Egg::SceneManager).Required();
}

void Egg::Awake() {
  _transform = &GetTransform();
  _spriteRenderer = Owner().GetComponent<SpriteRenderer>();
  StartRoutine(Fall());
}

Routine Egg::Fall() {
  while (!_isTriggered) {
    // Speed is read anew each frame, so a value set after Awake still takes effect. At 0.5 and a
    // frame of 0.02 s the step is 0.01.
    const float step = Time::DeltaTime() * Speed;
    _transform->Translate({0, -step, 0}, true);
    co_await NextFrame;
  }
}

void Egg::OnTriggerEnter2D(platform::Collider2D& other) {
  if (_isTriggered) return;
  _isTriggered = true;
  GameManager& game = GameManager::Instance();
  if (other.Owner().CompareTag("Basket")) {
    game.PlayFarmSound("DropEggToBasket1", 2);
    SceneManager->UpdateProgress();
    platform::Destroy(&Owner());
    return;
  }
  // Anything else it can touch is the ground.
  if (SpriteRenderer* sprite = _spriteRenderer.Get()) sprite->SetSprite(BreakSprite);
  Vector3 p = _transform->Position();
  p.z += 1;
  _transform->SetPosition(p);
  game.PlayFarmSound("BrokenEgg", 3);
  LogInfo("{0} breaks on the ground", Owner().Path());
  platform::Destroy(&Owner(), BrokenLifetime);
}

}  // namespace farm
