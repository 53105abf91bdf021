#include "framework/Apple.h"

#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "toolkit/Disolve.h"
#include "toolkit/Scale.h"

namespace farm {

FARM_REGISTER_COMPONENT(Apple);

void Apple::Describe(Schema<Apple>& s) {
  s.Base<Reset>("Reset");
  s.Field("Disolve", &Apple::Disolve).Required();
  s.Field("Collider2D", &Apple::Collider2D).Required();
  s.Field("ScaleScript", &Apple::ScaleScript).Required();
  s.Method("Grow", &Apple::Grow);
  s.Method("ResetToDefault", &Apple::ResetToDefault);
}

bool Apple::IsPickable() const { return !_isGrowing && Collider2D->Enabled(); }

void Apple::Grow() { StartRoutine(StartGrow()); }

Routine Apple::StartGrow() {
  _isGrowing = true;
  Disolve->StartDisolve();
  co_await Seconds(FadeWait);
  ScaleScript->ScaleUp();
  co_await Seconds(SwellWait);
  Collider2D->SetEnabled(true);
  _isGrowing = false;
}

void Apple::ResetToDefault() {
  // A growth left running (or a collider left on by the last play) would let an invisible apple
  // be picked from the first stage of the next play.
  StopAllRoutines();
  _isGrowing = false;
  ScaleScript->Stop();
  Disolve->StopAllRoutines();
  Collider2D->SetEnabled(false);
  Disolve->ResetToDefault();
  Reset::ResetToDefault();
}

}  // namespace farm
