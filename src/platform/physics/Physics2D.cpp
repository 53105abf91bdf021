#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/CollisionLayers.h"

namespace platform {
namespace {

// A pair in contact after the last step; `a` has the lower creation serial. A contact dropped
// between steps (its collider was destroyed) keeps its key with `a` cleared.
struct Contact {
  uint64_t key;
  Collider2D* a;
  Collider2D* b;
  Handle<Collider2D> handleA;
  Handle<Collider2D> handleB;
  uint32_t epochA;
  uint32_t epochB;
};

// A pair found overlapping in this step; `first` is the earlier entry.
struct Found {
  uint64_t key;
  Collider2D* a;
  Collider2D* b;
  Handle<Collider2D> handleA;
  Handle<Collider2D> handleB;
  uint32_t epochA;
  uint32_t epochB;
  uint32_t first;
};

enum class Kind { Enter, Stay, Exit };

struct PairEvent {
  Handle<Collider2D> a;
  Handle<Collider2D> b;
};

// A collider as the step sees it, with the cells its bounds cover.
struct Entry {
  Collider2D* collider;
  Handle<Collider2D> handle;
  uint32_t epoch;
  const WorldShape* shape;
  GameObject* owner;
  Aabb2 bounds;
  uint32_t serial;
  int layer;
  bool trigger;
  bool large;  // tested against every other entry instead of through the grid
  int32_t x0, y0, x1, y1;
};

// One cell an entry covers, filed under the cell's bucket, with the entry's bounds. `entry` holds
// the entry's index and two marks: the cell is in the entry's first column, its first row.
struct CellItem {
  Aabb2 bounds;
  int32_t x, y;
  uint32_t entry;
};
constexpr uint32_t kFirstColumn = 1u << 31;
constexpr uint32_t kFirstRow = 1u << 30;
constexpr uint32_t kEntryBits = kFirstRow - 1;

// An entry covering more cells than this skips the grid.
constexpr int64_t kMaxCells = 64;
// The cell side over the colliders' median size.
constexpr double kCellScale = 1.5;
// Cell coordinates are clamped to this, so far-off or huge bounds stay in range.
constexpr double kCellLimit = double(1 << 29);

struct World {
  World() { layers.fill(Physics2D::AllLayers); }

  // Colliders in the simulation by creation serial; a collider that left is a hole until the next
  // step. Those past `orderedPrefix` (when set) came back and still need sorting in.
  std::vector<Collider2D*> sim;
  size_t holes = 0;
  bool ordered = true;
  size_t orderedPrefix = 0;
  std::vector<Collider2D*> mergeScratch;

  std::vector<Contact> contacts;  // by key
  std::vector<Contact> nextContacts;
  size_t liveContacts = 0;

  std::array<uint32_t, Physics2D::LayerCount> layers;
  BroadPhase mode = BroadPhase::Grid;
  size_t visited = 0;
  uint32_t nextSerial = 1;
  bool stepping = false;

  std::vector<Entry> entries;
  std::vector<Found> found, sortedFound;
  std::vector<float> extents;
  std::vector<uint32_t> large;
  std::vector<uint32_t> heads;  // bucket starts, one past the last bucket at the end
  std::vector<CellItem> items;
  std::vector<PairEvent> begins, stays, ends;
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
  // The components as they are now: callbacks may add or remove some.
  const auto& components = g->Components();
  const size_t count = components.empty() ? 0 : components.size() - 1;
  constexpr size_t kLocal = 8;
  std::array<Handle<Component>, kLocal> local;
  std::vector<Handle<Component>> spill;
  Handle<Component>* targets = local.data();
  if (count > kLocal) {
    spill.resize(count);
    targets = spill.data();
  }
  for (size_t i = 0; i < count; ++i) targets[i] = components[i + 1].get();
  static constexpr const char* names[] = {"OnTriggerEnter2D", "OnTriggerStay2D", "OnTriggerExit2D"};
  for (size_t i = 0; i < count; ++i) {
    Component* c = targets[i].Get();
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

// Events of one kind, in the order of their pairs' keys: the lower serial's side first.
void DeliverAll(Kind kind, const std::vector<PairEvent>& events) {
  for (const auto& e : events) {
    Deliver(kind, e.a, e.b);
    Deliver(kind, e.b, e.a);
  }
}

bool Finite(const Aabb2& b) {
  return std::isfinite(b.Min.x) && std::isfinite(b.Min.y) && std::isfinite(b.Max.x) &&
         std::isfinite(b.Max.y);
}

int32_t CellOf(float v, double inverseCell) {
  double c = std::floor(double(v) * inverseCell);
  return static_cast<int32_t>(std::clamp(c, -kCellLimit, kCellLimit));
}

uint32_t BucketOf(int32_t x, int32_t y, uint32_t mask) {
  uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  return h & mask;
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
  static uint64_t KeyOf(const Collider2D& x, const Collider2D& y) {
    return x.serial_ < y.serial_ ? PairKey(x.serial_, y.serial_) : PairKey(y.serial_, x.serial_);
  }

  // Removes every contact of `c`, appending each to `ended` (by key) when given.
  static void Drop(World& w, Collider2D& c, std::vector<PairEvent>* ended) {
    std::vector<Collider2D*> partners;
    partners.swap(c.partners_);
    if (ended) {
      std::sort(partners.begin(), partners.end(),
                [&](Collider2D* x, Collider2D* y) { return KeyOf(c, *x) < KeyOf(c, *y); });
    }
    for (Collider2D* p : partners) {
      const uint64_t key = KeyOf(c, *p);
      auto it = std::lower_bound(w.contacts.begin(), w.contacts.end(), key,
                                 [](const Contact& ct, uint64_t k) { return ct.key < k; });
      if (it == w.contacts.end() || it->key != key || !it->a) continue;
      if (ended) ended->push_back({it->handleA, it->handleB});
      it->a = it->b = nullptr;
      --w.liveContacts;
      Unlink(p, &c);
    }
  }

  // Takes out the holes and sorts returning colliders in, so `sim` runs by serial.
  static void Compact(World& w) {
    if (w.holes == 0 && w.ordered) return;
    if (w.holes > 0) {
      size_t out = 0, prefix = 0;
      for (size_t i = 0; i < w.sim.size(); ++i) {
        if (!w.sim[i]) continue;
        if (i < w.orderedPrefix) ++prefix;
        w.sim[out++] = w.sim[i];
      }
      w.sim.resize(out);
      w.orderedPrefix = prefix;
      w.holes = 0;
    }
    if (!w.ordered) {
      auto bySerial = [](const Collider2D* x, const Collider2D* y) {
        return x->serial_ < y->serial_;
      };
      auto mid = w.sim.begin() + static_cast<std::ptrdiff_t>(w.orderedPrefix);
      std::sort(mid, w.sim.end(), bySerial);
      w.mergeScratch.resize(w.sim.size());
      std::merge(w.sim.begin(), mid, mid, w.sim.end(), w.mergeScratch.begin(), bySerial);
      w.sim.swap(w.mergeScratch);
      w.ordered = true;
    }
    for (size_t i = 0; i < w.sim.size(); ++i) w.sim[i]->simIndex_ = static_cast<int>(i);
  }

  static void CollectEntries(World& w) {
    w.entries.clear();
    for (Collider2D* c : w.sim) {
      const WorldShape& shape = c->WorldOutline();
      if (shape.ShapeKind == WorldShape::Kind::None) continue;
      Entry e{};
      e.collider = c;
      e.handle = c;
      e.epoch = c->epoch_;
      e.shape = &shape;
      e.owner = c->GetGameObject();
      e.bounds = shape.Bounds;
      e.serial = c->serial_;
      e.layer = c->Owner().Layer;
      e.trigger = c->IsTrigger;
      w.entries.push_back(e);
    }
  }

  // `x` is the earlier entry, at `first`.
  static void Test(World& w, const Entry& x, const Entry& y, uint32_t first) {
    if (x.owner == y.owner || (!x.trigger && !y.trigger)) return;
    if (!LayersCollide(w, x.layer, y.layer)) return;
    if (!ShapesOverlap(*x.shape, *y.shape)) return;
    w.found.push_back({PairKey(x.serial, y.serial), x.collider, y.collider, x.handle, y.handle,
                       x.epoch, y.epoch, first});
  }

  static void AllPairs(World& w) {
    const size_t n = w.entries.size();
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = i + 1; j < n; ++j) {
        ++w.visited;
        Test(w, w.entries[i], w.entries[j], static_cast<uint32_t>(i));
      }
    }
  }

  // Sets each entry's cells for cells of side 1 / inverse; returns how many are large.
  static size_t PlaceEntries(World& w, double inverse) {
    size_t large = 0;
    for (Entry& e : w.entries) {
      if (!Finite(e.bounds)) {
        e.large = true;
      } else {
        e.x0 = CellOf(e.bounds.Min.x, inverse);
        e.y0 = CellOf(e.bounds.Min.y, inverse);
        e.x1 = CellOf(e.bounds.Max.x, inverse);
        e.y1 = CellOf(e.bounds.Max.y, inverse);
        e.large = (int64_t(e.x1) - e.x0 + 1) * (int64_t(e.y1) - e.y0 + 1) > kMaxCells;
      }
      if (e.large) ++large;
    }
    return large;
  }

  // A uniform grid hashed into buckets: the cell side follows the colliders' median size, grown
  // while too many colliders would cover too many cells.
  static void Grid(World& w) {
    const size_t n = w.entries.size();
    w.extents.clear();
    Aabb2 all{};
    bool any = false;
    for (const Entry& e : w.entries) {
      if (!Finite(e.bounds)) continue;
      w.extents.push_back(
          std::max(e.bounds.Max.x - e.bounds.Min.x, e.bounds.Max.y - e.bounds.Min.y));
      if (!any) {
        all = e.bounds;
        any = true;
      }
      all.Min = {std::min(all.Min.x, e.bounds.Min.x), std::min(all.Min.y, e.bounds.Min.y)};
      all.Max = {std::max(all.Max.x, e.bounds.Max.x), std::max(all.Max.y, e.bounds.Max.y)};
    }
    const float spread = any ? std::max(all.Max.x - all.Min.x, all.Max.y - all.Min.y) : 0;
    double cell = 1;
    if (!w.extents.empty()) {
      auto mid = w.extents.begin() + static_cast<std::ptrdiff_t>(w.extents.size() / 2);
      std::nth_element(w.extents.begin(), mid, w.extents.end());
      cell = double(*mid) * kCellScale;
    }
    // Not so small that the field spans more cells than the coordinates hold.
    cell = std::max({cell, double(spread) / kCellLimit, 1e-30});
    if (!std::isfinite(cell)) cell = 1;
    size_t large = PlaceEntries(w, 1 / cell);
    for (int tries = 0; tries < 8 && large * 8 > n; ++tries) {
      cell *= 4;
      large = PlaceEntries(w, 1 / cell);
    }

    // File each covered cell under its bucket: count, sum, then fill.
    size_t cells = 0;
    w.large.clear();
    for (uint32_t i = 0; i < n; ++i) {
      const Entry& e = w.entries[i];
      if (e.large) {
        w.large.push_back(i);
      } else {
        cells += size_t(e.x1 - e.x0 + 1) * size_t(e.y1 - e.y0 + 1);
      }
    }
    uint32_t buckets = 16;
    while (buckets < cells) buckets *= 2;
    const uint32_t mask = buckets - 1;
    w.heads.assign(buckets + 1, 0);
    for (const Entry& e : w.entries) {
      if (e.large) continue;
      for (int32_t y = e.y0; y <= e.y1; ++y)
        for (int32_t x = e.x0; x <= e.x1; ++x) ++w.heads[BucketOf(x, y, mask)];
    }
    uint32_t sum = 0;
    for (uint32_t& h : w.heads) {
      sum += h;
      h = sum;
    }
    w.items.resize(cells);
    for (size_t i = n; i-- > 0;) {
      const Entry& e = w.entries[i];
      if (e.large) continue;
      for (int32_t y = e.y0; y <= e.y1; ++y) {
        for (int32_t x = e.x0; x <= e.x1; ++x) {
          const uint32_t marks = (x == e.x0 ? kFirstColumn : 0) | (y == e.y0 ? kFirstRow : 0);
          w.items[--w.heads[BucketOf(x, y, mask)]] = {e.bounds, x, y,
                                                      static_cast<uint32_t>(i) | marks};
        }
      }
    }

    // Each pair once: in the cell that holds the lower-left corner of the overlap of their bounds,
    // the larger of their first columns and of their first rows, so a first column of either and
    // a first row of either.
    for (uint32_t bucket = 0; bucket < buckets; ++bucket) {
      const uint32_t begin = w.heads[bucket], end = w.heads[bucket + 1];
      for (uint32_t p = begin; p + 1 < end; ++p) {
        const CellItem& a = w.items[p];
        for (uint32_t q = p + 1; q < end; ++q) {
          const CellItem& b = w.items[q];
          if (a.x != b.x || a.y != b.y) continue;
          if (((a.entry | b.entry) & (kFirstColumn | kFirstRow)) != (kFirstColumn | kFirstRow)) {
            continue;
          }
          ++w.visited;
          if (!a.bounds.Overlaps(b.bounds)) continue;
          const uint32_t ia = a.entry & kEntryBits, ib = b.entry & kEntryBits;
          Test(w, w.entries[ia], w.entries[ib], ia);
        }
      }
    }
    for (uint32_t l : w.large) {
      for (uint32_t j = 0; j < n; ++j) {
        if (j == l || (w.entries[j].large && j < l)) continue;
        ++w.visited;
        if (j < l) {
          Test(w, w.entries[j], w.entries[l], j);
        } else {
          Test(w, w.entries[l], w.entries[j], l);
        }
      }
    }
    SortFound(w);
  }

  // Puts the pairs in key order: by their earlier entry (a counting sort), then by the later.
  static void SortFound(World& w) {
    const size_t n = w.entries.size();
    w.heads.assign(n + 1, 0);
    for (const Found& f : w.found) ++w.heads[f.first];
    uint32_t sum = 0;
    for (uint32_t& h : w.heads) {
      sum += h;
      h = sum;
    }
    w.sortedFound.resize(w.found.size());
    for (size_t k = w.found.size(); k-- > 0;) {
      w.sortedFound[--w.heads[w.found[k].first]] = w.found[k];
    }
    for (size_t i = 0; i < n; ++i) {
      auto from = w.sortedFound.begin() + w.heads[i], to = w.sortedFound.begin() + w.heads[i + 1];
      if (to - from > 1) {
        std::sort(from, to, [](const Found& x, const Found& y) { return x.key < y.key; });
      }
    }
    w.found.swap(w.sortedFound);
  }

  // Walks the last step's contacts and this step's pairs together, both by key: ends, begins and
  // stays come out in key order.
  static void Merge(World& w) {
    w.ends.clear();
    w.begins.clear();
    w.stays.clear();
    w.nextContacts.clear();
    size_t i = 0, j = 0;
    const size_t oldCount = w.contacts.size(), newCount = w.found.size();
    while (i < oldCount || j < newCount) {
      if (i < oldCount && !w.contacts[i].a) {
        ++i;
        continue;
      }
      if (j == newCount || (i < oldCount && w.contacts[i].key < w.found[j].key)) {
        Contact& ct = w.contacts[i++];
        w.ends.push_back({ct.handleA, ct.handleB});
        Unlink(ct.a, ct.b);
        Unlink(ct.b, ct.a);
        continue;
      }
      const Found& f = w.found[j++];
      if (i == oldCount || f.key < w.contacts[i].key) {
        Link(f.a, f.b);
        w.begins.push_back({f.handleA, f.handleB});
        w.nextContacts.push_back({f.key, f.a, f.b, f.handleA, f.handleB, f.epochA, f.epochB});
        continue;
      }
      Contact ct = w.contacts[i++];
      if (ct.epochA != f.epochA || ct.epochB != f.epochB) {
        // A side left the simulation and came back since the last step: end, then begin again.
        w.ends.push_back({f.handleA, f.handleB});
        w.begins.push_back({f.handleA, f.handleB});
        ct.epochA = f.epochA;
        ct.epochB = f.epochB;
      } else {
        w.stays.push_back({f.handleA, f.handleB});
      }
      w.nextContacts.push_back(ct);
    }
    w.contacts.swap(w.nextContacts);
    w.liveContacts = w.contacts.size();
  }
};

uint32_t Physics2D::NextSerial() { return W().nextSerial++; }

void Physics2D::Install(Scene& scene) {
  scene.AddPhaseHook(FramePhase::Physics, [] { Step(); });
}

void Physics2D::Enter(Collider2D& c) {
  World& w = W();
  if (c.simIndex_ >= 0) return;
  if (w.holes > 64 && w.holes * 2 > w.sim.size()) Physics2DWorld::Compact(w);
  if (w.ordered && !w.sim.empty()) {
    // The last live collider decides whether `c` still comes last by serial.
    for (size_t i = w.sim.size(); i-- > 0;) {
      if (!w.sim[i]) continue;
      if (w.sim[i]->serial_ > c.serial_) {
        w.ordered = false;
        w.orderedPrefix = w.sim.size();
      }
      break;
    }
  }
  c.simIndex_ = static_cast<int>(w.sim.size());
  w.sim.push_back(&c);
}

void Physics2D::Leave(Collider2D& c) {
  World& w = W();
  ++c.epoch_;
  if (c.simIndex_ < 0) return;
  w.sim[c.simIndex_] = nullptr;
  ++w.holes;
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

  Physics2DWorld::Compact(w);
  Physics2DWorld::CollectEntries(w);
  w.found.clear();
  w.visited = 0;
  if (w.mode == BroadPhase::AllPairs) {
    Physics2DWorld::AllPairs(w);
  } else if (w.entries.size() > 1) {
    Physics2DWorld::Grid(w);
  }
  Physics2DWorld::Merge(w);

  try {
    DeliverAll(Kind::Exit, w.ends);
    DeliverAll(Kind::Enter, w.begins);
    DeliverAll(Kind::Stay, w.stays);
  } catch (...) {
    w.stepping = false;
    throw;
  }
  w.stepping = false;
}

std::vector<Collider2D*> Physics2D::OverlapPoint(Vector2 worldPoint, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  for (Collider2D* c : W().sim) {
    if (!c) continue;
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

size_t Physics2D::ColliderCount() {
  const World& w = W();
  return w.sim.size() - w.holes;
}
size_t Physics2D::ContactCount() { return W().liveContacts; }
size_t Physics2D::LastPairsVisited() { return W().visited; }

void Physics2D::Reset() {
  World& w = W();
  for (Contact& ct : w.contacts) {
    if (!ct.a) continue;
    ct.a->partners_.clear();
    ct.b->partners_.clear();
  }
  w.contacts.clear();
  w.liveContacts = 0;
  CollisionLayers::ResetToDefault();
  w.mode = BroadPhase::Grid;
  w.visited = 0;
}

}  // namespace platform
