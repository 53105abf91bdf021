#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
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

// A pair found overlapping in this step: its entries, `first` the earlier.
struct Found {
  uint64_t key;
  uint32_t first;
  uint32_t second;
};

enum class Kind { Enter, Stay, Exit };

struct PairEvent {
  Handle<Collider2D> a;
  Handle<Collider2D> b;
  // What delivery reads first (the colliders, their objects and component lists), to ask for
  // ahead; never followed.
  std::array<const void*, 6> near{};
};

// A collider as the step sees it. The step keeps its entries in three arrays by what reads them:
// what a found pair records, what the pair tests read, and where the grid files it.
struct Entry {
  Collider2D* collider;
  Handle<Collider2D> handle;
  uint32_t epoch;
  uint32_t serial;
  const GameObject* owner;
  const void* components;
};

struct Figure {
  uint32_t owner;  // the object's slot: the same for colliders on one object
  int32_t layer;
  Vector2 center;
  float radius;
  uint32_t points;  // first point in World::points; `count` of them, none for a circle
  uint32_t count;
  uint32_t serial;
  bool trigger;
};

struct Place {
  Aabb2 bounds;
  int32_t x0, y0, x1, y1;
  bool large;  // tested against every other entry instead of through the grid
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
  std::vector<Figure> figures;
  std::vector<Place> places;
  std::vector<Vector2> points;
  WorldShape scratch;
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
  Collider2D* o = other.Get();
  if (!s || !o) return;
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
    // Before the first callback what was looked up above still holds.
    Component* c = i == 0 ? components[1].get() : targets[i].Get();
    if (i > 0) {
      o = other.Get();
      if (!o || !g->ActiveInHierarchy()) return;
      if (!c) continue;
    }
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

// Asks for the components `h`'s object holds.
void PrefetchComponents(const Handle<Collider2D>& h) {
  const Collider2D* c = h.Get();
  const GameObject* g = c ? c->GetGameObject() : nullptr;
  if (!g) return;
  const auto& components = g->Components();
  for (size_t i = 1; i < components.size() && i <= 4; ++i) __builtin_prefetch(components[i].get());
}

// Events of one kind, in the order of their pairs' keys: the lower serial's side first. Delivery
// chases pointers through objects far apart, so the next events' are asked for ahead.
void DeliverAll(Kind kind, const std::vector<PairEvent>& events) {
  constexpr size_t kAhead = 12, kComponentsAhead = 5;
  const size_t n = events.size();
  for (size_t k = 0; k < n; ++k) {
    if (k + kAhead < n) {
      for (const void* p : events[k + kAhead].near) __builtin_prefetch(p);
    }
    if (k + kComponentsAhead < n) {
      PrefetchComponents(events[k + kComponentsAhead].a);
      PrefetchComponents(events[k + kComponentsAhead].b);
    }
    const PairEvent& e = events[k];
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
    w.figures.clear();
    w.places.clear();
    w.points.clear();
    const size_t n = w.sim.size();
    Collider2D* const* sim = w.sim.data();
    for (size_t i = 0; i < n; ++i) {
      // The colliders, their objects and transforms lie apart in memory: ask for them ahead.
      if (i + 8 < n) __builtin_prefetch(sim[i + 8]);
      if (i + 4 < n) __builtin_prefetch(sim[i + 4]->GetGameObject());
      if (i + 2 < n) {
        if (const GameObject* g = sim[i + 2]->GetGameObject()) {
          __builtin_prefetch(&g->GetTransform());
        }
      }
      Collider2D* c = sim[i];
      GameObject* g = c->GetGameObject();
      if (!g) continue;
      const Transform& t = g->GetTransform();
      WorldShape& shape = w.scratch;
      c->BuildOutline(t.LocalToWorld(), t, shape);
      if (shape.ShapeKind == WorldShape::Kind::None) continue;
      w.entries.push_back(
          {c, Handle<Collider2D>(c), c->epoch_, c->serial_, g, g->Components().data()});
      Figure f{};
      f.owner = g->Id().index;
      f.layer = g->Layer;
      f.trigger = c->IsTrigger;
      f.serial = c->serial_;
      f.center = shape.Center;
      f.radius = shape.Radius;
      if (shape.ShapeKind == WorldShape::Kind::Polygon) {
        f.points = static_cast<uint32_t>(w.points.size());
        f.count = static_cast<uint32_t>(shape.Points.size());
        w.points.insert(w.points.end(), shape.Points.begin(), shape.Points.end());
      }
      w.figures.push_back(f);
      Place p{};
      p.bounds = shape.Bounds;
      w.places.push_back(p);
    }
  }

  // Records the pair of entries `x` < `y` if it makes a contact, their bounds overlapping.
  static void Test(World& w, uint32_t x, uint32_t y) {
    const Figure& a = w.figures[x];
    const Figure& b = w.figures[y];
    if (a.owner == b.owner || (!a.trigger && !b.trigger)) return;
    if (!LayersCollide(w, a.layer, b.layer)) return;
    const Vector2* pts = w.points.data();
    const OutlineView va{a.center, a.radius, a.count ? pts + a.points : nullptr, a.count};
    const OutlineView vb{b.center, b.radius, b.count ? pts + b.points : nullptr, b.count};
    if (!OutlinesOverlap(va, vb)) return;
    w.found.push_back({PairKey(a.serial, b.serial), x, y});
  }

  static void TestIfBoundsOverlap(World& w, uint32_t x, uint32_t y) {
    if (w.places[x].bounds.Overlaps(w.places[y].bounds)) Test(w, x, y);
  }

  static void AllPairs(World& w) {
    const uint32_t n = static_cast<uint32_t>(w.entries.size());
    for (uint32_t i = 0; i < n; ++i) {
      for (uint32_t j = i + 1; j < n; ++j) {
        ++w.visited;
        TestIfBoundsOverlap(w, i, j);
      }
    }
  }

  // Sets each entry's cells for cells of side 1 / inverse; returns how many are large.
  static size_t PlaceEntries(World& w, double inverse) {
    size_t large = 0;
    for (Place& e : w.places) {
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

  // A uniform grid: the cell side follows the colliders' median size, grown while too many
  // colliders would cover too many cells. Cells are buckets of their own when the covered field
  // is not much larger than the cells filed, else they are hashed into buckets.
  static void Grid(World& w) {
    const size_t n = w.places.size();
    w.extents.clear();
    Aabb2 all{};
    bool any = false;
    for (const Place& e : w.places) {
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

    // The cells filed and the field they cover.
    size_t cells = 0;
    int64_t fx0 = INT64_MAX, fy0 = INT64_MAX, fx1 = INT64_MIN, fy1 = INT64_MIN;
    w.large.clear();
    for (uint32_t i = 0; i < n; ++i) {
      const Place& e = w.places[i];
      if (e.large) {
        w.large.push_back(i);
        continue;
      }
      cells += size_t(e.x1 - e.x0 + 1) * size_t(e.y1 - e.y0 + 1);
      fx0 = std::min<int64_t>(fx0, e.x0);
      fy0 = std::min<int64_t>(fy0, e.y0);
      fx1 = std::max<int64_t>(fx1, e.x1);
      fy1 = std::max<int64_t>(fy1, e.y1);
    }
    uint32_t buckets = 16;
    while (buckets < cells) buckets *= 2;
    const uint32_t mask = buckets - 1;
    const int64_t columns = cells ? fx1 - fx0 + 1 : 1, rows = cells ? fy1 - fy0 + 1 : 1;
    const bool dense = columns * rows <= int64_t(buckets) * 2;
    if (dense) buckets = static_cast<uint32_t>(columns * rows);
    const int32_t ox = cells ? static_cast<int32_t>(fx0) : 0;
    const int32_t oy = cells ? static_cast<int32_t>(fy0) : 0;
    const uint32_t stride = static_cast<uint32_t>(columns);
    auto bucketOf = [&](int32_t x, int32_t y) {
      return dense ? uint32_t(y - oy) * stride + uint32_t(x - ox) : BucketOf(x, y, mask);
    };

    // File each covered cell under its bucket: count, sum, then fill.
    w.heads.assign(size_t(buckets) + 1, 0);
    for (const Place& e : w.places) {
      if (e.large) continue;
      for (int32_t y = e.y0; y <= e.y1; ++y)
        for (int32_t x = e.x0; x <= e.x1; ++x) ++w.heads[bucketOf(x, y)];
    }
    uint32_t sum = 0;
    for (uint32_t& h : w.heads) {
      sum += h;
      h = sum;
    }
    w.items.resize(cells);
    for (size_t i = n; i-- > 0;) {
      const Place& e = w.places[i];
      if (e.large) continue;
      for (int32_t y = e.y0; y <= e.y1; ++y) {
        for (int32_t x = e.x0; x <= e.x1; ++x) {
          const uint32_t marks = (x == e.x0 ? kFirstColumn : 0) | (y == e.y0 ? kFirstRow : 0);
          w.items[--w.heads[bucketOf(x, y)]] = {e.bounds, x, y, static_cast<uint32_t>(i) | marks};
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
          // Filled from the last entry down, so a bucket runs by entry.
          Test(w, a.entry & kEntryBits, b.entry & kEntryBits);
        }
      }
    }
    for (uint32_t l : w.large) {
      for (uint32_t j = 0; j < n; ++j) {
        if (j == l || (w.places[j].large && j < l)) continue;
        ++w.visited;
        if (j < l) {
          TestIfBoundsOverlap(w, j, l);
        } else {
          TestIfBoundsOverlap(w, l, j);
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

  static std::array<const void*, 6> Near(const Entry& a, const Entry& b) {
    return {a.collider, b.collider, a.owner, b.owner, a.components, b.components};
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
        w.ends.push_back({ct.handleA, ct.handleB, {ct.a, ct.b}});
        Unlink(ct.a, ct.b);
        Unlink(ct.b, ct.a);
        continue;
      }
      const Found& f = w.found[j++];
      const Entry& a = w.entries[f.first];
      const Entry& b = w.entries[f.second];
      if (i == oldCount || f.key < w.contacts[i].key) {
        Link(a.collider, b.collider);
        w.begins.push_back({a.handle, b.handle, Near(a, b)});
        w.nextContacts.push_back(
            {f.key, a.collider, b.collider, a.handle, b.handle, a.epoch, b.epoch});
        continue;
      }
      const PairEvent event{a.handle, b.handle, Near(a, b)};
      Contact ct = w.contacts[i++];
      if (ct.epochA != a.epoch || ct.epochB != b.epoch) {
        // A side left the simulation and came back since the last step: end, then begin again.
        w.ends.push_back(event);
        w.begins.push_back(event);
        ct.epochA = a.epoch;
        ct.epochB = b.epoch;
      } else {
        w.stays.push_back(event);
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
