#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider2D.h"

namespace platform {
namespace {

struct Contact {
  Collider2D* a;  // the lower creation serial
  Collider2D* b;
  uint32_t epochA;
  uint32_t epochB;
  uint64_t step;  // last step it was seen overlapping
};

enum class Kind { Enter, Stay, Exit };

struct PairEvent {
  uint64_t key;
  Handle<Collider2D> a;
  Handle<Collider2D> b;
};

struct Entry {
  Collider2D* collider;
  const WorldShape* shape;
  GameObject* owner;
  int layer;
  bool trigger;
};

struct World {
  World() { layers.fill(Physics2D::AllLayers); }
  std::vector<Collider2D*> sim;
  std::unordered_map<uint64_t, Contact> contacts;
  std::array<uint32_t, Physics2D::LayerCount> layers;
  BroadPhase mode = BroadPhase::SortAndSweep;
  uint64_t step = 0;
  size_t visited = 0;
  uint32_t nextSerial = 1;
  bool stepping = false;
  std::vector<Entry> entries;
  std::vector<uint32_t> order;
};

World& W() {
  static World w;
  return w;
}

bool ValidLayer(int l) { return l >= 0 && l < Physics2D::LayerCount; }

bool LayersCollide(const World& w, int a, int b) {
  if (!ValidLayer(a) || !ValidLayer(b)) return true;
  return (w.layers[a] >> b) & 1u;
}

uint64_t PairKey(uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; }

void Deliver(Kind kind, const Handle<Collider2D>& self, const Handle<Collider2D>& other) {
  Collider2D* s = self.Get();
  if (!s || !other) return;
  GameObject* g = s->GetGameObject();
  if (!g || !g->ActiveInHierarchy()) return;
  std::vector<Handle<Component>> targets;
  targets.reserve(g->Components().size());
  for (size_t i = 1; i < g->Components().size(); ++i)
    targets.emplace_back(g->Components()[i].get());
  static constexpr const char* names[] = {"OnTriggerEnter2D", "OnTriggerStay2D", "OnTriggerExit2D"};
  for (auto& h : targets) {
    Component* c = h.Get();
    Collider2D* o = other.Get();
    if (!o || !g->ActiveInHierarchy()) return;
    if (!c) continue;
    Engine::Guard(c, names[static_cast<int>(kind)], [&] {
      switch (kind) {
        case Kind::Enter:
          c->OnTriggerEnter2D(*o);
          break;
        case Kind::Stay:
          c->OnTriggerStay2D(*o);
          break;
        case Kind::Exit:
          c->OnTriggerExit2D(*o);
          break;
      }
    });
  }
}

void DeliverAll(Kind kind, std::vector<PairEvent>& events) {
  std::sort(events.begin(), events.end(),
            [](const PairEvent& x, const PairEvent& y) { return x.key < y.key; });
  for (auto& e : events) {
    Deliver(kind, e.a, e.b);
    Deliver(kind, e.b, e.a);
  }
}

}  // namespace

// The colliders' simulation state, kept on the colliders.
struct Physics2DWorld {
  static void RemoveContact(World& w, std::unordered_map<uint64_t, Contact>::iterator it) {
    --it->second.a->contacts_;
    --it->second.b->contacts_;
    w.contacts.erase(it);
  }
};

uint32_t Physics2D::NextSerial() { return W().nextSerial++; }

void Physics2D::Install(Scene& scene) {
  scene.AddPhaseHook(FramePhase::Physics, [] { Step(); });
}

void Physics2D::Enter(Collider2D& c) {
  World& w = W();
  if (c.simIndex_ >= 0) return;
  c.simIndex_ = static_cast<int>(w.sim.size());
  w.sim.push_back(&c);
}

void Physics2D::Leave(Collider2D& c) {
  World& w = W();
  ++c.epoch_;
  if (c.simIndex_ < 0) return;
  Collider2D* last = w.sim.back();
  w.sim[c.simIndex_] = last;
  last->simIndex_ = c.simIndex_;
  w.sim.pop_back();
  c.simIndex_ = -1;
}

void Physics2D::Destroyed(Collider2D& c) {
  World& w = W();
  if (c.contacts_ == 0) return;
  std::vector<PairEvent> ends;
  for (auto it = w.contacts.begin(); it != w.contacts.end();) {
    auto next = std::next(it);
    if (it->second.a == &c || it->second.b == &c) {
      ends.push_back({it->first, it->second.a, it->second.b});
      Physics2DWorld::RemoveContact(w, it);
    }
    it = next;
  }
  DeliverAll(Kind::Exit, ends);
}

void Physics2D::Forget(Collider2D& c) {
  World& w = W();
  if (c.simIndex_ >= 0) Leave(c);
  if (c.contacts_ == 0) return;
  for (auto it = w.contacts.begin(); it != w.contacts.end();) {
    auto next = std::next(it);
    if (it->second.a == &c || it->second.b == &c) Physics2DWorld::RemoveContact(w, it);
    it = next;
  }
}

void Physics2D::Step() {
  World& w = W();
  if (w.stepping) {
    LogError("Physics2D::Step called from inside a trigger callback; ignored");
    return;
  }
  w.stepping = true;
  const uint64_t step = ++w.step;

  w.entries.clear();
  for (Collider2D* c : w.sim) {
    const WorldShape& shape = c->WorldOutline();
    if (shape.ShapeKind == WorldShape::Kind::None) continue;
    w.entries.push_back({c, &shape, c->GetGameObject(), c->Owner().Layer, c->IsTrigger});
  }

  std::vector<PairEvent> begins, stays, ends;
  size_t visited = 0;
  auto test = [&](const Entry& x, const Entry& y) {
    if (x.owner == y.owner || (!x.trigger && !y.trigger)) return;
    if (!LayersCollide(w, x.layer, y.layer)) return;
    if (!ShapesOverlap(*x.shape, *y.shape)) return;
    Collider2D* a = x.collider;
    Collider2D* b = y.collider;
    if (a->serial_ > b->serial_) std::swap(a, b);
    uint64_t key = PairKey(a->serial_, b->serial_);
    auto [it, fresh] = w.contacts.try_emplace(key, Contact{a, b, a->epoch_, b->epoch_, step});
    Contact& ct = it->second;
    if (fresh) {
      ++a->contacts_;
      ++b->contacts_;
      begins.push_back({key, a, b});
      return;
    }
    if (ct.epochA != a->epoch_ || ct.epochB != b->epoch_) {
      // A side left the simulation and came back since the last step: end, then begin again.
      ends.push_back({key, a, b});
      begins.push_back({key, a, b});
      ct.epochA = a->epoch_;
      ct.epochB = b->epoch_;
    } else {
      stays.push_back({key, a, b});
    }
    ct.step = step;
  };

  const size_t n = w.entries.size();
  if (w.mode == BroadPhase::AllPairs) {
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = i + 1; j < n; ++j) {
        ++visited;
        test(w.entries[i], w.entries[j]);
      }
    }
  } else if (n > 1) {
    // Sweep along the axis on which the colliders spread more.
    double sx = 0, sy = 0, sxx = 0, syy = 0;
    for (auto& e : w.entries) {
      Vector2 c = e.shape->Bounds.Center();
      sx += c.x;
      sy += c.y;
      sxx += double(c.x) * c.x;
      syy += double(c.y) * c.y;
    }
    const bool alongX = (sxx - sx * sx / n) >= (syy - sy * sy / n);
    auto lo = [alongX](const Aabb2& b) { return alongX ? b.Min.x : b.Min.y; };
    auto hi = [alongX](const Aabb2& b) { return alongX ? b.Max.x : b.Max.y; };
    auto crossLo = [alongX](const Aabb2& b) { return alongX ? b.Min.y : b.Min.x; };
    auto crossHi = [alongX](const Aabb2& b) { return alongX ? b.Max.y : b.Max.x; };
    w.order.resize(n);
    for (uint32_t i = 0; i < n; ++i) w.order[i] = i;
    std::sort(w.order.begin(), w.order.end(), [&](uint32_t p, uint32_t q) {
      float a = lo(w.entries[p].shape->Bounds), b = lo(w.entries[q].shape->Bounds);
      return a != b ? a < b : w.entries[p].collider->serial_ < w.entries[q].collider->serial_;
    });
    for (size_t i = 0; i < n; ++i) {
      const Entry& x = w.entries[w.order[i]];
      const Aabb2& bx = x.shape->Bounds;
      const float end = hi(bx);
      for (size_t j = i + 1; j < n; ++j) {
        const Entry& y = w.entries[w.order[j]];
        const Aabb2& by = y.shape->Bounds;
        if (lo(by) > end) break;
        ++visited;
        if (crossLo(by) > crossHi(bx) || crossLo(bx) > crossHi(by)) continue;
        test(x, y);
      }
    }
  }
  w.visited = visited;

  for (auto it = w.contacts.begin(); it != w.contacts.end();) {
    auto next = std::next(it);
    if (it->second.step != step) {
      ends.push_back({it->first, it->second.a, it->second.b});
      Physics2DWorld::RemoveContact(w, it);
    }
    it = next;
  }

  try {
    DeliverAll(Kind::Exit, ends);
    DeliverAll(Kind::Enter, begins);
    DeliverAll(Kind::Stay, stays);
  } catch (...) {
    w.stepping = false;
    throw;
  }
  w.stepping = false;
}

std::vector<Collider2D*> Physics2D::OverlapPoint(Vector2 worldPoint, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  for (Collider2D* c : W().sim) {
    int layer = c->Owner().Layer;
    if (ValidLayer(layer) && !((layerMask >> layer) & 1u)) continue;
    if (c->OverlapPoint(worldPoint)) out.push_back(c);
  }
  std::sort(out.begin(), out.end(),
            [](const Collider2D* a, const Collider2D* b) { return a->serial_ < b->serial_; });
  return out;
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
    LogWarning("IgnoreLayerCollision: layers {0} and {1} must lie in 0..{2}", layerA, layerB,
               LayerCount - 1);
    return;
  }
  World& w = W();
  auto set = [&](int x, int y) {
    if (ignore) {
      w.layers[x] &= ~(1u << y);
    } else {
      w.layers[x] |= 1u << y;
    }
  };
  set(layerA, layerB);
  set(layerB, layerA);
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
  return !LayersCollide(W(), layerA, layerB);
}

void Physics2D::ResetLayerCollisions() { W().layers.fill(AllLayers); }

void Physics2D::SetBroadPhase(BroadPhase mode) { W().mode = mode; }
BroadPhase Physics2D::GetBroadPhase() { return W().mode; }

size_t Physics2D::ColliderCount() { return W().sim.size(); }
size_t Physics2D::ContactCount() { return W().contacts.size(); }
size_t Physics2D::LastPairsVisited() { return W().visited; }

void Physics2D::Reset() {
  World& w = W();
  while (!w.contacts.empty()) Physics2DWorld::RemoveContact(w, w.contacts.begin());
  w.layers.fill(AllLayers);
  w.mode = BroadPhase::SortAndSweep;
  w.visited = 0;
}

}  // namespace platform
