/*
 * A test component that logs the pointer, drag, drop and trigger events reaching its object. A
 * click also sets off whichever sound, animation trigger and particles are configured, then a
 * routine reports one frame later what the animator and audio channel are doing. Each log line
 * goes through Announce, which puts the probe's name in front.
 */
#include "platform/sandbox/SandboxProbe.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/ParticleBurst.h"

namespace platform {

FARM_REGISTER_COMPONENT(SandboxProbe);

void SandboxProbe::Describe(Schema<SandboxProbe>& s) {
  s.Field("Label", &SandboxProbe::Label)
      .Field("Draggable", &SandboxProbe::Draggable)
      .Field("ClickSoundFolder", &SandboxProbe::ClickSoundFolder)
      .Field("ClickSound", &SandboxProbe::ClickSound)
      .Field("Channel", &SandboxProbe::Channel)
      .Field("ClickAnimator", &SandboxProbe::ClickAnimator)
      .Field("ClickTrigger", &SandboxProbe::ClickTrigger)
      .Field("ClickParticles", &SandboxProbe::ClickParticles)
      .Field("OnClicked", &SandboxProbe::OnClicked)
      .Method("Announce", &SandboxProbe::Announce);
}

std::string SandboxProbe::Name() const { return Label.empty() ? Owner().Name : Label; }

void SandboxProbe::Announce(std::string what) { LogInfo("sandbox: {0} {1}", Name(), what); }

void SandboxProbe::OnPointerClick(PointerEventData&) {
  Announce("clicked");
  // Each effect is optional and checked by itself, so a missing clip only warns and the rest of
  // the click still runs.
  if (!ClickSound.empty() && Channel) {
    if (auto clip = AudioClip::Load(ClickSoundFolder, ClickSound)) {
      Channel->Play(clip);
    } else {
      LogWarning("sandbox: no clip {0}/{1}", ClickSoundFolder, ClickSound);
    }
  }
  if (ClickAnimator && !ClickTrigger.empty()) ClickAnimator->SetTrigger(ClickTrigger);
  if (ClickParticles) ClickParticles->Emit(12);
  OnClicked.Invoke();
  // Started last, after the OnClicked listeners, so the report also reflects what they changed.
  StartRoutine(ReportAfterClick());
}

Routine SandboxProbe::ReportAfterClick() {
  // The animator takes the trigger in this frame's animation step.
  co_await NextFrame;
  // The references are tested after the wait, since they may have changed during the frame.
  if (ClickAnimator) Announce("animator in " + ClickAnimator->CurrentStateName());
  // A clip that has already finished by this frame is not reported.
  if (Channel && Channel->IsPlaying() && Channel->Clip()) {
    Announce("hears " + Channel->Clip()->Name() + " on " + Channel->Owner().Name);
  }
}

void SandboxProbe::OnBeginDrag(PointerEventData&) {
  if (Draggable) Announce("drag begins");
}

void SandboxProbe::OnDrag(PointerEventData& data) {
  if (!Draggable) return;
  Vector3 p = GetTransform().Position();
  // The object's origin jumps to the pointer, with no grab offset kept: grabbed one unit off
  // centre, it shifts by that unit on the first drag event. z is kept so that dragging leaves the
  // depth alone.
  GetTransform().SetPosition({data.WorldPosition.x, data.WorldPosition.y, p.z});
}

void SandboxProbe::OnEndDrag(PointerEventData&) {
  if (Draggable) Announce("drag ends");
}

// Runs on the object that receives the drop, so its own Draggable flag plays no part. The dragged
// object can be null, which is logged as "nothing".
void SandboxProbe::OnDrop(PointerEventData& data) {
  GameObject* dragged = data.PointerDrag.Get();
  Announce("got a drop of " + (dragged ? dragged->Name : std::string("nothing")));
}

void SandboxProbe::OnTriggerEnter2D(Collider2D& other) {
  Announce("touches " + other.Owner().Name);
}

void SandboxProbe::OnTriggerExit2D(Collider2D& other) { Announce("leaves " + other.Owner().Name); }

}  // namespace platform
