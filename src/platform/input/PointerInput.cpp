/*
 * Turns queued pointer samples into down, up, click, drag and drop calls on scene components.
 * Press, Move, Release and Feed only append to a queue; ProcessFrame takes the batch, passes the
 * samples in arrival order to DoPress, DoMove or DoRelease, then flushes one drag event. Targets
 * are resolved at the press and kept as handles until the release. All of this lives in one static
 * State, reached through S() without a lock, so the calls belong on one thread.
 */
#include "platform/input/PointerInput.h"

#include <vector>

#include "platform/app/Settings.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/UiHitTarget.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderable.h"

namespace platform {
namespace {

constexpr const char* kThresholdKey = "input.dragThreshold";

enum class Action { Down, Move, Up };

struct Sample {
  Action action;
  Vector2 windowTopLeft;
  PointerSource source;
};

struct State {
  std::vector<Sample> queue;
  // Indexed by PointerSource, so a new source needs a larger array. Feed keeps the last button
  // state of each source here.
  bool sourceDown[3] = {false, false, false};

  bool pressed = false;
  PointerSource owner = PointerSource::Mouse;
  bool dragging = false;
  // Set by moves during a drag and cleared by FlushDrag, which folds several moves into one
  // OnDrag.
  bool dragPending = false;
  float threshold = 0;
  Vector2 position{};
  // Where the pointer was when the frame began, or the press point if the press came later; Delta
  // is measured from it.
  Vector2 frameStart{};
  Vector2 pressPosition{};
  Handle<GameObject> current;
  Handle<GameObject> pressedOn;
  Handle<GameObject> downTarget;
  Handle<GameObject> upTarget;
  Handle<GameObject> clickTarget;
  Handle<GameObject> dragTarget;
};

State& S() {
  static State s;
  return s;
}

// Disabled components do not count, so a search with Nearest goes on to the parent when the only
// handler is disabled.
template <typename I>
bool HandlesOn(const GameObject& g) {
  for (auto& c : g.Components()) {
    if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) return true;
  }
  return false;
}

bool HandlesDragOn(const GameObject& g) {
  return HandlesOn<IBeginDragHandler>(g) || HandlesOn<IDragHandler>(g) ||
         HandlesOn<IEndDragHandler>(g);
}

// The hit object or its nearest ancestor that passes `handles`.
template <typename F>
GameObject* Nearest(GameObject* hit, F&& handles) {
  if (!hit || !hit->ActiveInHierarchy()) return nullptr;
  for (GameObject* g = hit; g; g = g->Parent()) {
    if (handles(*g)) return g;
  }
  return nullptr;
}

template <typename I>
GameObject* NearestHandler(GameObject* hit) {
  return Nearest(hit, [](const GameObject& g) { return HandlesOn<I>(g); });
}

// Delta covers the frame so far, not the step since the last event: from frameStart (100, 50) to
// position (130, 50) it is (30, 0). PointerPress falls back to the click target when nothing
// handles down.
PointerEventData Record() {
  State& s = S();
  PointerEventData d;
  d.Position = s.position;
  d.PressPosition = s.pressPosition;
  d.Delta = s.position - s.frameStart;
  if (Camera* cam = Camera::Main()) d.WorldPosition = cam->ScreenToWorldPoint(s.position);
  d.Dragging = s.dragging;
  d.PointerPress = s.downTarget ? s.downTarget : s.clickTarget;
  d.PointerDrag = s.dragTarget;
  d.PointerCurrent = s.current;
  return d;
}

// Every enabled component of `target` that implements I, in component order.
template <typename I, typename F>
void Send(const Handle<GameObject>& target, const char* name, F&& call) {
  GameObject* g = target.Get();
  if (!g || !g->ActiveInHierarchy()) return;
  // Handlers may destroy or disable components, so the receivers are collected as handles first
  // and each is checked again just before its call. They share one record, so a change made by one
  // handler is seen by the next.
  std::vector<Handle<Component>> receivers;
  for (auto& c : g->Components()) {
    if (dynamic_cast<I*>(c.get())) receivers.emplace_back(c.get());
  }
  if (receivers.empty()) return;
  PointerEventData data = Record();
  for (auto& h : receivers) {
    Component* c = h.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    I* handler = dynamic_cast<I*>(c);
    Engine::Guard(c, name, [&] { call(*handler, data); });
  }
}

// A collider without a Renderable ranks in the World pass by its own z. Its sequence of 0 makes it
// lose a full tie to anything registered with a higher number.
DrawKey ColliderKey(const Collider2D& c) {
  const GameObject& g = c.Owner();
  if (const Renderable* r = g.GetComponent<Renderable>()) {
    return {static_cast<int>(r->Pass()), r->SortingOrder, r->SortZ(), r->RegistrationOrder()};
  }
  return {static_cast<int>(RenderPass::World), 0, g.GetTransform().Position().z, 0};
}

void DoMove(Vector2 p) {
  State& s = S();
  s.position = p;
  if (!s.pressed) return;
  if (!s.dragging) {
    Vector2 d = p - s.pressPosition;
    GameObject* g = s.dragTarget.Get();
    // Squared lengths save a root: with a threshold of 10, a move of (6, 8) gives 100, which is
    // not below 100, so the drag begins. The target is checked again because it may have been
    // destroyed, deactivated or stripped of its handlers since the press.
    if (!g || d.x * d.x + d.y * d.y < s.threshold * s.threshold || !g->ActiveInHierarchy() ||
        !HandlesDragOn(*g)) {
      return;
    }
    // Set before sending so that the OnBeginDrag record already says Dragging. The pending flag
    // below then adds an OnDrag after it.
    s.dragging = true;
    Send<IBeginDragHandler>(s.dragTarget, "OnBeginDrag",
                            [](IBeginDragHandler& h, PointerEventData& e) { h.OnBeginDrag(e); });
  }
  s.dragPending = true;
}

void FlushDrag() {
  State& s = S();
  if (!s.dragPending) return;
  s.dragPending = false;
  if (!s.dragging) return;
  Send<IDragHandler>(s.dragTarget, "OnDrag",
                     [](IDragHandler& h, PointerEventData& e) { h.OnDrag(e); });
}

void DoPress(Vector2 p, PointerSource source) {
  State& s = S();
  s.pressed = true;
  s.owner = source;
  s.dragging = false;
  s.dragPending = false;
  s.threshold = PointerInput::DragThreshold();
  // Moving frameStart as well keeps Delta at zero for the press instead of showing the jump from
  // the last position.
  s.position = s.pressPosition = s.frameStart = p;
  GameObject* hit = PointerInput::HitTest(p);
  s.current = hit;
  s.pressedOn = hit;
  // Each kind of event finds its own nearest handler, so a child can take the click while its
  // parent takes the drag. These are settled before OnPointerDown runs.
  s.downTarget = NearestHandler<IPointerDownHandler>(hit);
  s.upTarget = NearestHandler<IPointerUpHandler>(hit);
  s.clickTarget = NearestHandler<IPointerClickHandler>(hit);
  s.dragTarget = Nearest(hit, HandlesDragOn);
  Send<IPointerDownHandler>(
      s.downTarget, "OnPointerDown",
      [](IPointerDownHandler& h, PointerEventData& e) { h.OnPointerDown(e); });
}

void DoRelease(Vector2 p) {
  State& s = S();
  // The release point may differ from the last move. Passing it through DoMove can still start a
  // drag, which then replaces the click; FlushDrag delivers the last OnDrag before the up event.
  if (p != s.position) DoMove(p);
  FlushDrag();
  GameObject* hit = PointerInput::HitTest(p);
  s.current = hit;
  Send<IPointerUpHandler>(s.upTarget, "OnPointerUp",
                          [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
  // A drag rules out the click even if the pointer came back. Without one, releasing on another
  // child of the same click handler still counts as a click.
  if (s.dragging) {
    Handle<GameObject> drop = NearestHandler<IDropHandler>(hit);
    if (s.dragTarget) {
      Send<IDropHandler>(drop, "OnDrop", [](IDropHandler& h, PointerEventData& e) { h.OnDrop(e); });
    }
    Send<IEndDragHandler>(s.dragTarget, "OnEndDrag",
                          [](IEndDragHandler& h, PointerEventData& e) { h.OnEndDrag(e); });
  } else if (s.clickTarget && NearestHandler<IPointerClickHandler>(hit) == s.clickTarget.Get()) {
    Send<IPointerClickHandler>(
        s.clickTarget, "OnPointerClick",
        [](IPointerClickHandler& h, PointerEventData& e) { h.OnPointerClick(e); });
  }
  // Cleared only after the events, so handlers can still see the press through Held and Current.
  // The position stays for later moves.
  s.pressed = false;
  s.dragging = false;
  s.dragPending = false;
  s.pressedOn.Reset();
  s.downTarget.Reset();
  s.upTarget.Reset();
  s.clickTarget.Reset();
  s.dragTarget.Reset();
}

// A press while another is held is dropped, and so are the moves and release of a source that does
// not own it. With nothing pressed, any source may move the pointer.
void HandleSample(const Sample& sample) {
  State& s = S();
  Vector2 p = PointerInput::ToBottomLeft(sample.windowTopLeft);
  switch (sample.action) {
    case Action::Down:
      if (!s.pressed) DoPress(p, sample.source);
      break;
    case Action::Move:
      if (!s.pressed || s.owner == sample.source) DoMove(p);
      break;
    case Action::Up:
      if (s.pressed && s.owner == sample.source) DoRelease(p);
      break;
  }
}

void Queue(Action action, Vector2 windowTopLeft, PointerSource source) {
  S().queue.push_back({action, windowTopLeft, source});
}

}  // namespace

void PointerInput::Install(Scene& scene) {
  scene.AddPhaseHook(FramePhase::Input, [] { ProcessFrame(); });
}

void PointerInput::Press(Vector2 windowTopLeft, PointerSource source) {
  Queue(Action::Down, windowTopLeft, source);
}
void PointerInput::Move(Vector2 windowTopLeft, PointerSource source) {
  Queue(Action::Move, windowTopLeft, source);
}
void PointerInput::Release(Vector2 windowTopLeft, PointerSource source) {
  Queue(Action::Up, windowTopLeft, source);
}

// Turns button states into actions: the states up, down, down, up from a fresh start queue Move,
// Down, Move, Up.
void PointerInput::Feed(Vector2 windowTopLeft, bool down, PointerSource source) {
  bool& wasDown = S().sourceDown[static_cast<int>(source)];
  Action action =
      down ? (wasDown ? Action::Move : Action::Down) : (wasDown ? Action::Up : Action::Move);
  wasDown = down;
  Queue(action, windowTopLeft, source);
}

void PointerInput::ProcessFrame() {
  State& s = S();
  s.frameStart = s.position;
  // Swapping the queue out means that a sample queued by a handler waits for the next call and
  // cannot disturb this loop.
  std::vector<Sample> batch;
  batch.swap(s.queue);
  for (const Sample& sample : batch) HandleSample(sample);
  FlushDrag();
}

GameObject* PointerInput::HitTest(Vector2 screenBottomLeft) {
  Vector2 topLeft{screenBottomLeft.x,
                  static_cast<float>(Camera::ScreenHeight()) - screenBottomLeft.y};
  const UiHitTarget* ui = nullptr;
  const Component* uiComponent = nullptr;
  DrawKey uiKey;
  for (const UiHitTarget* t : UiHitTarget::All()) {
    auto* c = dynamic_cast<const Component*>(t);
    if (!c || !t->BlocksRaycasts || !c->IsActiveAndEnabled() || !t->HitTest(topLeft)) continue;
    DrawKey key = t->HitOrder();
    // Equal keys also replace the current best, so the element created last wins a tie.
    if (!ui || !DrawKey::OnTop(uiKey, key)) {
      ui = t;
      uiComponent = c;
      uiKey = key;
    }
  }
  // Returns even if nothing there handles events, which is how UI shields the colliders behind it.
  if (uiComponent) return uiComponent->GetGameObject();

  Camera* cam = Camera::Main();
  if (!cam) return nullptr;
  Vector3 world = cam->ScreenToWorldPoint(screenBottomLeft);
  const Collider2D* best = nullptr;
  DrawKey bestKey;
  for (const Collider2D* c : Physics2D::OverlapPoint({world.x, world.y})) {
    DrawKey key = ColliderKey(*c);
    if (!best || !DrawKey::OnTop(bestKey, key)) {
      best = c;
      bestKey = key;
    }
  }
  return best ? best->GetGameObject() : nullptr;
}

GameObject* PointerInput::Held() {
  State& s = S();
  if (!s.pressed) return nullptr;
  // If the dragged object is gone, the object first hit is reported instead.
  if (s.dragging) {
    if (GameObject* drag = s.dragTarget.Get()) return drag;
  }
  return s.pressedOn.Get();
}

GameObject* PointerInput::PressReceiver(GameObject* hit, bool* drags) {
  // Looked up separately because the drag handler may sit on a higher ancestor than the object
  // that receives the press.
  if (drags) *drags = Nearest(hit, HandlesDragOn) != nullptr;
  return Nearest(hit, [](const GameObject& g) {
    return HandlesOn<IPointerDownHandler>(g) || HandlesOn<IPointerUpHandler>(g) ||
           HandlesOn<IPointerClickHandler>(g) || HandlesDragOn(g);
  });
}

// With a screen height of 600, y 100 becomes 500; applying the flip twice gives the input back.
Vector2 PointerInput::ToBottomLeft(Vector2 windowTopLeft) {
  return {windowTopLeft.x, static_cast<float>(Camera::ScreenHeight()) - windowTopLeft.y};
}

bool PointerInput::ObjectToWindow(const GameObject& object, Vector2& pixels) {
  Camera* cam = Camera::Main();
  if (!cam) return false;
  Vector3 world = object.GetTransform().Position();
  // The position may lie outside the collider, so the outline's centre is preferred, with the
  // object's own z. An outline of kind None leaves the position in use.
  if (const Collider2D* c = object.GetComponent<Collider2D>()) {
    const WorldShape& shape = c->WorldOutline();
    if (shape.ShapeKind != WorldShape::Kind::None) {
      Vector2 centre = shape.Bounds.Center();
      world = {centre.x, centre.y, world.z};
    }
  }
  pixels = cam->WorldToWindowPixels(world);
  return true;
}

bool PointerInput::Pressed() { return S().pressed; }
bool PointerInput::Dragging() { return S().dragging; }
PointerEventData PointerInput::Current() { return Record(); }

float PointerInput::DragThreshold() {
  float t = Settings::Instance().GetFloat(kThresholdKey, 0.0f);
  return t > 0 ? t : 0.0f;
}

// Also forgets the button states, so the next Feed with the button down counts as a new press.
void PointerInput::Reset() { S() = State{}; }

}  // namespace platform
