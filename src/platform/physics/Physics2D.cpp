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

// A collider's bounds along the sweep axis and across it.
struct SweepItem {
  float lo, hi, crossLo, crossHi;
  uint32_t entry;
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
  std::vector<SweepItem> sweep;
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
  static void Link(Collider2D* a, Collider2D* b) {
    a->partners_.push_back(b);
    b->partners_.push_back(a);
  }
  static void Unlink(Collider2D* a, Collider2D* b) {
    auto& v = a->partners_;
    auto it = std::find(v.begin(), v.end(), b);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
  }
  static void RemoveContact(World& w, std::unordered_map<uint64_t, Contact>::iterator it) {
    Unlink(it->second.a, it->second.b);
    Unlink(it->second.b, it->second.a);
    w.contacts.erase(it);
  }
  // Removes every contact of `c`, appending each to `ended` when given.
  static void Drop(World& w, Collider2D& c, std::vector<PairEvent>* ended) {
    std::vector<Collider2D*> partners = c.partners_;
    for (Collider2D* p : partners) {
      uint64_t key =
          c.serial_ < p->serial_ ? PairKey(c.serial_, p->serial_) : PairKey(p->serial_, c.serial_);
      auto it = w.contacts.find(key);
      if (it == w.contacts.end()) continue;
      if (ended) ended->push_back({key, it->second.a, it->second.b});
      RemoveContact(w, it);
    }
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
  if (c.partners_.empty()) return;
  std::vector<PairEvent> ends;
  Physics2DWorld::Drop(w, c, &ends);
  DeliverAll(Kind::Exit, ends);
}

void Physics2D::Forget(Collider2D& c) {
  World& w = W();
  if (c.simIndex_ >= 0) Leave(c);
  Physics2DWorld::Drop(w, c, nullptr);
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
      Physics2DWorld::Link(a, b);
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
    w.sweep.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
      const Aabb2& b = w.entries[i].shape->Bounds;
      w.sweep[i] = alongX ? SweepItem{b.Min.x, b.Max.x, b.Min.y, b.Max.y, i}
                          : SweepItem{b.Min.y, b.Max.y, b.Min.x, b.Max.x, i};
    }
    // Entries are in simulation order, which changes; ties go by creation for stable results.
    std::sort(w.sweep.begin(), w.sweep.end(), [&](const SweepItem& p, const SweepItem& q) {
      if (p.lo != q.lo) return p.lo < q.lo;
      return w.entries[p.entry].collider->serial_ < w.entries[q.entry].collider->serial_;
    });
    for (size_t i = 0; i < n; ++i) {
      const SweepItem x = w.sweep[i];
      for (size_t j = i + 1; j < n; ++j) {
        const SweepItem& y = w.sweep[j];
        if (y.lo > x.hi) break;
        ++visited;
        if (y.crossLo > x.crossHi || x.crossLo > y.crossHi) continue;
        test(w.entries[x.entry], w.entries[y.entry]);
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
