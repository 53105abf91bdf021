#pragma once
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/PointerEventData.h"

namespace platform {

class Animator;
class ParticleBurst;

// A component of the sandbox scene: it logs every pointer and trigger event it gets ("sandbox:
// Mole clicked"), follows the pointer while dragged, and on a click plays a sound on its channel,
// pulls an animator trigger and emits particles. Play scripts check the log lines.
class SandboxProbe : public Component,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
 public:
  std::string Label;
  bool Draggable = false;
  std::string ClickSoundFolder;
  std::string ClickSound;
  Handle<AudioSource> Channel;
  Handle<Animator> ClickAnimator;
  std::string ClickTrigger;
  Handle<ParticleBurst> ClickParticles;
  Event<> OnClicked;

  void OnPointerClick(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnDrop(PointerEventData& data) override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;
  void Announce(std::string what);

  static void Describe(Schema<SandboxProbe>& s);

 private:
  std::string Name() const;
  Routine ReportAfterClick();
};

}  // namespace platform
