#include "minigames/wool/SheepWool.h"

#include <cmath>

#include "minigames/wool/Clipper.h"
#include "minigames/wool/Sheep.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace farm {

FARM_REGISTER_COMPONENT(SheepWool);

void SheepWool::Describe(Schema<SheepWool>& s) {
  s.Base<Reset>("Reset");
  s.Field("Sheep", &SheepWool::Sheep).Required();
  s.Field("Collider2D", &SheepWool::Collider2D).Required();
  s.Field("Sprite", &SheepWool::Sprite).Required();
  s.Field("Speed", &SheepWool::Speed);
  s.Field("MinValue", &SheepWool::MinValue);
  s.Method("ResetToDefault", &SheepWool::ResetToDefault);
}

bool SheepWool::IsDisolveDone() const { return MinValue >= std::fabs(Sprite->Color.a); }

namespace {
// The clipper behind a contact, when it is being dragged (only then is it tagged "Clipper").
Clipper* CuttingClipper(platform::Collider2D& other) {
  GameObject* g = other.GetGameObject();
  if (!g || !g->CompareTag("Clipper")) return nullptr;
  Clipper* clipper = g->GetComponent<Clipper>();
  if (!clipper || clipper->IsDisabled) return nullptr;
  return clipper;
}
}  // namespace

void SheepWool::TryStartFade(platform::Collider2D& other) {
  Clipper* clipper = CuttingClipper(other);
  if (!clipper || IsFading() || IsDisolveDone()) return;
  _cutter = clipper;
  _fadeRoutine = StartRoutine(Fade());
}

void SheepWool::OnTriggerEnter2D(platform::Collider2D& other) { TryStartFade(other); }

// A clipper picked up again while it lies on the patch starts cutting it too.
void SheepWool::OnTriggerStay2D(platform::Collider2D& other) { TryStartFade(other); }

void SheepWool::OnTriggerExit2D(platform::Collider2D& other) {
  GameObject* g = other.GetGameObject();
  if (!g || !IsFading()) return;
  // The clipper's tag may have changed since the contact began: the cutter itself also ends it.
  if (!g->CompareTag("Clipper") && g->GetComponent<Clipper>() != _cutter.Get()) return;
  _fadeRoutine = {};
  _cutter = {};
  StopAllRoutines();
}

Routine SheepWool::Fade() {
  while (true) {
    // Let go of (or switched off) on the patch: the patch keeps its opacity.
    Clipper* cutter = _cutter.Get();
    if (!cutter || !cutter->IsDrag() || cutter->IsDisabled) {
      _cutter = {};
      co_return;
    }
    _currentValue -= Time::DeltaTime() * Speed;
    Sprite->SetAlpha(_currentValue);
    if (_currentValue > MinValue) {
      const float step = Time::DeltaTime();
      co_await Seconds(step);
      continue;
    }
    Sprite->SetAlpha(0);
    Collider2D->SetEnabled(false);
    _cutter = {};
    Owner().SetActive(false);
    Sheep->UpdateProgress();
    co_return;
  }
}

void SheepWool::ResetToDefault() {
  StopAllRoutines();
  _fadeRoutine = {};
  _cutter = {};
  Collider2D->SetEnabled(true);
  Owner().SetActive(true);
  _currentValue = 1;
  Sprite->SetAlpha(1);
  Reset::ResetToDefault();
}

}  // namespace farm
