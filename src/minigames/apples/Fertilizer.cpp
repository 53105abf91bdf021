/*
 * Pours while the dragged bag touches a collider tagged "Fertilizer", and retires the bag when the
 * stage is done. The drag events tilt the bag and keep _isDrag, while the trigger callbacks switch
 * the stream, the looping sound and IsReturnOnFail together. The first pour starts StageWatch,
 * which checks the scene manager's stage each frame and finally sets _isBlock.
 */
#include "minigames/apples/Fertilizer.h"

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "shell/GameManager.h"
#include "toolkit/AnimationCurveBehaviour.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(Fertilizer);

void Fertilizer::Describe(Schema<Fertilizer>& s) {
  s.Field("SceneManager", &Fertilizer::SceneManager).Required();
  s.Field("DragBehaviour", &Fertilizer::DragBehaviour).Required();
  s.Field("Animation", &Fertilizer::Animation).Required();
  s.Field("AnimationCurveBehaviour", &Fertilizer::AnimationCurveBehaviour).Required();
  s.Field("Move", &Fertilizer::Move).Required();
  s.Method("Drag", &Fertilizer::Drag);
}

void Fertilizer::Awake() {
  // A drop zone taking the bag (the seedling's, under the tree) would skip the pouring.
  DragBehaviour->Type = DropzoneType::Ignore;
  // The listeners hold a handle instead of a bare pointer, so an event that outlives this
  // component does nothing.
  Handle<Fertilizer> self(this);
  DragBehaviour->OnBeginDragEvent.AddListener([self] {
    if (Fertilizer* f = self.Get()) f->OnBeginDrag();
  });
  DragBehaviour->OnEndDragEvent.AddListener([self] {
    if (Fertilizer* f = self.Get()) f->OnEndDrag();
  });
}

bool Fertilizer::IsPouring() const { return Animation->ActiveSelf(); }

void Fertilizer::OnBeginDrag() {
  AnimationCurveBehaviour->StartAnimate();
  _isDrag = true;
}

void Fertilizer::OnEndDrag() {
  _isDrag = false;
  // IsReturnOnFail is false while pouring, so a bag let go over the spot stays tilted.
  if (DragBehaviour->IsReturnOnFail) AnimationCurveBehaviour->Revert();
}

void Fertilizer::Drag(bool isDrag) {
  _isDrag = isDrag;
  Owner().Tag = isDrag ? "Fertilizer" : "FertilizerOff";
}

void Fertilizer::OnTriggerEnter2D(platform::Collider2D& other) {
  if (!other.Owner().CompareTag("Fertilizer") || !_isDrag || _isBlock) return;
  GameManager::Instance().PlayRepeatSound("DropFertilizer");
  Animation->SetActive(true);
  DragBehaviour->IsReturnOnFail = false;
  // Re-entering the spot resumes the pouring, but the watcher from the first pour is still the one
  // in charge.
  if (!_isWatching) {
    _isWatching = true;
    StartRoutine(StageWatch());
  }
}

void Fertilizer::OnTriggerExit2D(platform::Collider2D& /*other*/) {
  GameManager::Instance().StopRepeatSound();
  DragBehaviour->IsReturnOnFail = true;
  Animation->SetActive(false);
}

Routine Fertilizer::StageWatch() {
  while (true) {
    const auto& stages = SceneManager->Stages;
    if (FertilizerStage < static_cast<int>(stages.size()) && stages[FertilizerStage].IsDone()) {
      break;
    }
    co_await NextFrame;
  }
  AnimationCurveBehaviour->Revert();
  Move->StartMove();
  // From here OnTriggerEnter2D returns early, so the leaving bag cannot start the stream or sound
  // again.
  _isBlock = true;
  GameManager::Instance().StopRepeatSound();
  DragBehaviour->SetEnabled(false);
  DragBehaviour->IsReturnOnFail = true;
  Animation->SetActive(false);
}

}  // namespace farm
