/*
 * Runs an alpha fade over a list of sprites. Fade steps on from _currentValue, which StartDisolve
 * resets and Write stores and sends to the sprites; fades running at the same time share that
 * value.
 */
#include "toolkit/Disolve.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"

namespace farm {

FARM_REGISTER_COMPONENT(Disolve);

void Disolve::Describe(Schema<Disolve>& s) {
  s.Field("Sprites", &Disolve::Sprites).Required();
  s.Field("Speed", &Disolve::Speed);
  s.Field("Invert", &Disolve::Invert);
  s.Field("IsInvertReset", &Disolve::IsInvertReset);
  s.Method("StartDisolve", &Disolve::StartDisolve);
  s.Method("ResetToDefault", &Disolve::ResetToDefault);
}

void Disolve::Write(float alpha) {
  _currentValue = alpha;
  for (auto& sprite : Sprites) sprite->SetAlpha(alpha);
}

void Disolve::StartDisolve() {
  // Only the stored value changes here; the sprites follow with the first step of Fade.
  _currentValue = Invert ? MinValue : MaxValue;
  StartRoutine(Fade());
}

void Disolve::ResetToDefault() { Write(IsInvertReset ? MaxValue : MinValue); }

Routine Disolve::Fade() {
  while (true) {
    // At Speed 10 and a frame of 0.02 seconds a step is 0.2, so a full fade takes about five
    // steps.
    const float step = Speed * Time::DeltaTime();
    Write(Invert ? _currentValue + step : _currentValue - step);
    if (Invert ? _currentValue >= MaxValue : _currentValue <= MinValue) co_return;
    const float pause = Time::DeltaTime();
    co_await Seconds(pause);
  }
}

}  // namespace farm
