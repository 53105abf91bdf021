/*
 * Runs the shovel's dig and throw cycle with coroutines, using flags to keep the phases apart.
 * Touching a hole while dragged starts Dig, which starts WaitForDirt to poll the animator and mark
 * the shovel loaded. Touching earth while loaded starts Throw, which awaits MoveAndShrink, tells
 * the zone about the drop and deactivates the object. The dirt flag stays set through that, and
 * the next OnEnable uses it to recognise a finished throw and prepare the shovel for another
 * round.
 */
#include "toolkit/Shovel.h"

#include <algorithm>
#include <stdexcept>

#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "shell/GameManager.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(Shovel);

namespace {

// The shared "Move" curve of the scene's curves holder, read through the holder's description
// (fields "Curves" of items {Curve, Type}); a straight line while there is no holder.
AnimationCurve SharedMoveCurve(const Scene* scene) {
  const TypeInfo* holderType = TypeRegistry::Instance().Find("CurvesHolder");
  if (!scene || !holderType) return {};
  const FieldInfo* curves = holderType->FindField("Curves");
  if (!curves) return {};
  for (Component* c : scene->FindObjectsOfType<Component>(true)) {
    const TypeInfo* type = c->Type();
    if (!type || !type->IsA("CurvesHolder")) continue;
    json items = curves->dump(c);
    if (!items.is_array()) continue;
    for (const json& item : items) {
      const json* t = item.contains("Type") ? &item["Type"] : nullptr;
      // The type may be stored by name or by number, so both forms are accepted.
      bool isMove = t && ((t->is_string() && *t == "Move") ||
                          (t->is_number_integer() && *t == static_cast<int>(CurveType::Move)));
      if (!isMove || !item.contains("Curve")) continue;
      AnimationCurve curve;
      // Parse errors are collected here and dropped: a curve that cannot be parsed only moves the
      // search on to the next item.
      std::vector<LoadError> errors;
      LoadContext ctx;
      ctx.errors = &errors;
      if (ParseCurve(item["Curve"], curve, ctx, "/Curve")) return curve;
    }
    // Only the first holder with an array of curves counts; if nothing in it fits, the default
    // curve is returned.
    break;
  }
  return {};
}

// Turns an empty handle into an exception naming the field, such as "Shovel: Animator is not set".
template <typename T>
T& Required(const Handle<T>& h, const char* field) {
  if (T* t = h.Get()) return *t;
  throw std::runtime_error(std::string("Shovel: ") + field + " is not set");
}

}  // namespace

void Shovel::Describe(Schema<Shovel>& s) {
  s.Field("Dropzones", &Shovel::Dropzones);
  s.Field("EarthHint", &Shovel::EarthHint).Required();
  s.Field("MoveScript", &Shovel::MoveScript).Required();
  s.Field("Animator", &Shovel::Animator).Required();
  s.Field("Collider2D", &Shovel::Collider2D).Required();
  s.Field("DragBehaviour", &Shovel::DragBehaviour).Required();
  s.Field("EndMoveScript", &Shovel::EndMoveScript).Required();
  s.Field("OnDigDone", &Shovel::OnDigDone);
  s.Field("OnDigDoneWithObject", &Shovel::OnDigDoneWithObject);
  s.Method("Drag", static_cast<void (Shovel::*)(bool)>(&Shovel::Drag));
  s.Method("End", &Shovel::End);
}

platform::Animator& Shovel::Anim() { return Required(Animator, "Animator"); }
platform::Collider2D& Shovel::Collider() { return Required(Collider2D, "Collider2D"); }
farm::DragBehaviour& Shovel::DragItem() { return Required(DragBehaviour, "DragBehaviour"); }

void Shovel::Awake() {
  _transform = &GetTransform();
  _curve = SharedMoveCurve(Owner().GetScene());
}

void Shovel::OnEnable() {
  DragItem().BlockDrag = false;
  // Without dirt there was no throw to recover from, so a first activation stops here and nothing
  // moves.
  if (!_isDirt) return;
  // Undoes the Hole type that WaitForDirt gave the loaded shovel.
  DragItem().Type = DropzoneType::Ignore;
  _isDirt = false;
  // The animator kept its state through the throw (it was disabled, not reset), so the dig
  // flag is cleared here or the emptied shovel would dig again on its own.
  Anim().SetBool("IsDig", false);
  Anim().SetTrigger("IsClear");
  GameManager::Instance().PlayFarmSound("HandWithShovel", 2);
  Collider().SetEnabled(true);
  if (!_isEnd) {
    Required(MoveScript, "MoveScript").StartMove();
  } else {
    farm::Move& leave = Required(EndMoveScript, "EndMoveScript");
    leave.SetEnabled(true);
    leave.StartMove();
  }
}

void Shovel::Drag(bool isDrag) {
  _isDrag = isDrag;
  // Hints need both a drag and a load, which is why WaitForDirt calls Drag again once the shovel
  // is loaded.
  for (auto& hint : EarthHint) hint->SetActive(isDrag && _isDirt);
}

void Shovel::OnTriggerEnter2D(platform::Collider2D& other) {
  GameObject& o = other.Owner();
  if (_isDrag && o.CompareTag("Hole") && !_isDirt) StartRoutine(Dig(&o));
  if (o.CompareTag("Earth") && _isDirt && !_isTrowStarted) {
    // Set before the routine starts, so touching a second earth zone during the glide cannot begin
    // another throw.
    _isTrowStarted = true;
    StartRoutine(Throw(&o));
  }
}

void Shovel::OnTriggerExit2D(platform::Collider2D& other) {
  GameObject& o = other.Owner();
  farm::DragBehaviour& drag = DragItem();
  // Applies only to an empty shovel with no dig or throw under way; once Dig has set _isDig,
  // leaving the hole no longer cancels it.
  if (o.CompareTag("Hole") && !_isDirt && !_isDig && !_isTrowStarted) {
    StopAllRoutines();
    drag.BlockDrag = false;
    Collider().IsTrigger = false;
    _isCheckAnimation = false;
    if (Anim().GetBool("IsDig")) Anim().SetBool("IsDig", false);
    // IsReturnOnFail is tested before the next line sets it; the other way round, Return would
    // never be called.
    if (!_isDrag && !drag.IsReturnOnFail) drag.Return();
    drag.IsReturnOnFail = true;
  }
  if (o.CompareTag("Earth") && _isDirt && !_isTrowStarted && !_isDig) {
    _isDrag = false;
    drag.BlockDrag = false;
    drag.SetEnabled(true);
    Anim().SetEnabled(true);
    drag.IsReturnOnFail = true;
  }
}

Routine Shovel::Dig(Handle<GameObject> hole) {
  _isDig = true;
  DragItem().IsReturnOnFail = false;
  co_await Seconds(DigDelay);
  DragItem().BlockDrag = true;  // the shovel stays at the hole while the finger moves on
  GameManager::Instance().PlayFarmSound("GetGroundByShovel1", 0);
  Anim().SetBool("IsDig", true);
  // Keeps a second dig from starting another poll while one is running.
  if (!_isCheckAnimation) StartRoutine(WaitForDirt(hole));
}

// Polls every 0.2 s, so the loaded state may be noticed that much after the animation reaches it.
Routine Shovel::WaitForDirt(Handle<GameObject> hole) {
  _isCheckAnimation = true;
  while (!Anim().IsTag("Dirt")) co_await Seconds(DirtPollSeconds);
  DragItem().BlockDrag = false;
  _isDig = false;
  // Listeners run before _isDirt is set, so IsDirt() still reads false inside them.
  OnDigDone.Invoke();
  OnDigDoneWithObject.Invoke(hole.Get());
  _isCheckAnimation = false;
  _isDirt = true;
  Collider().IsTrigger = false;
  DragItem().Type = DropzoneType::Hole;
  Drag(true);
}

Routine Shovel::Throw(Handle<GameObject> earth) {
  farm::DragBehaviour& drag = DragItem();
  // Dragging and the animator are off during the glide. This routine switches both components on
  // again at its end, but BlockDrag stays true until OnEnable clears it.
  drag.SetEnabled(false);
  drag.BlockDrag = true;
  Anim().SetEnabled(false);
  drag.IsReturnOnFail = false;

  // The first matching entry wins; without a match the target stays at (0, 0, 0).
  Vector3 target{};
  for (auto& entry : Dropzones) {
    if (entry.Dropzone.IsSet() && entry.Dropzone == earth) {
      target = entry.Position;
      break;
    }
  }
  LogInfo("{0},{1},{2}", target.x, target.y, target.z);
  Routine shrink = MoveAndShrink(target);
  co_await std::move(shrink);

  LogInfo("Move done");
  // Fetched again because the component may have gone during the glide; DragItem then throws
  // instead of returning a stale reference.
  farm::DragBehaviour& item = DragItem();
  item.IsReturnOnFail = true;
  GameObject* e = earth.Get();
  if (farm::Dropzone* zone = e ? e->GetComponent<farm::Dropzone>() : nullptr) {
    // Set before the event, so its listeners can already read the item from the zone.
    zone->DragItem = &item;
    zone->OnDropEvent.Invoke();
  } else {
    LogError("{0}: the earth object has no Dropzone", Owner().Path());
  }
  // No await follows, so the rest runs straight through although the object is now inactive.
  Owner().SetActive(false);
  GameManager::Instance().PlaySoundWithDelay(SoundType::Farm, "PourGround", 0, PourGroundDelay);
  Anim().SetEnabled(true);
  item.SetEnabled(true);
  _isTrowStarted = false;
}

Routine Shovel::MoveAndShrink(Vector3 target) {
  GameManager::BlockInput();
  platform::Transform& t = GetTransform();
  const Vector3 startPosition = t.Position();
  const Vector3 startScale = t.LocalScale();
  float elapsed = 0;
  while (true) {
    // Tested before time advances, so the final position is applied before the loop ends: with
    // frames of 0.2 s, elapsed reaches 0.2, 0.4 and 0.6, giving fractions 0.4, 0.8 and a clamped
    // 1, and the next pass returns.
    if (elapsed > ThrowSeconds) {
      LogInfo("Move scale done");
      GameManager::UnblockInput();
      co_return;
    }
    elapsed += Time::DeltaTime();
    float p = _curve.Evaluate(std::clamp(elapsed / ThrowSeconds, 0.0f, 1.0f));
    // Computed from the start values, not the last frame's, so rounding does not build up; a p of
    // 0.5 is halfway.
    t.SetPosition(startPosition + (target - startPosition) * p);
    t.SetLocalScale(startScale + (ThrowScale - startScale) * p);
    co_await NextFrame;
  }
}

void Shovel::End() {
  // Cleared before the activation below, so an OnEnable it causes returns early and does not start
  // the move home.
  _isDirt = false;
  _isEnd = true;
  Collider().SetEnabled(false);
  // A return already under way would pull against the leave for ever (and keep input blocked),
  // so it is stopped, releasing its block.
  farm::Move& home = Required(MoveScript, "MoveScript");
  home.StopMove();
  home.SetEnabled(false);
  DragItem().SetEnabled(false);
  // A throw may have left the object hidden, so it is activated before the leaving move starts.
  Owner().SetActive(true);
  farm::Move& leave = Required(EndMoveScript, "EndMoveScript");
  leave.SetEnabled(true);
  leave.StartMove();
}

}  // namespace farm
