// Random scenes stepped for many frames against a reference that looks at every pair: each step's
// ends, begins and stays must come in the same order, and the ends that destruction delivers at
// the end of the frame must be the same.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <unordered_map>

#include "PhysicsFixture.h"

namespace platform::testing {
namespace {

// "o<object><sign>c<collider>": the object that heard it and the other side's collider.
using Events = std::vector<std::string>;

class Recorder : public Component {
 public:
  Events* Out = nullptr;
  const std::unordered_map<const Collider2D*, int>* Ids = nullptr;
  int Self = 0;
  bool SwitchesOff = false;  // turns off every collider it begins to touch, inside the callback
  void OnTriggerEnter2D(Collider2D& other) override {
    Write("+", other);
    if (SwitchesOff) other.SetEnabled(false);
  }
  void OnTriggerStay2D(Collider2D& other) override { Write("=", other); }
  void OnTriggerExit2D(Collider2D& other) override { Write("-", other); }

 private:
  void Write(const char* sign, Collider2D& other) {
    Out->push_back(Text(Self, sign, Ids->at(&other)));
  }

 public:
  static std::string Text(int self, const char* sign, int other) {
    return "o" + std::to_string(self) + sign + "c" + std::to_string(other);
  }
};

struct Scenario {
  const char* name;
  unsigned seed;
  int objects;
  float field;    // objects are spread over [0, field] on both axes
  float maxSize;  // the largest collider, in world units
  BroadPhase mode;
  bool farMoves = true;      // colliders are sent far off now and then
  bool switchesOff = false;  // some objects turn off what they begin to touch (Recorder)
};

class ContactModelTest : public ::testing::TestWithParam<Scenario> {
 protected:
  struct Obj {
    GameObject* g = nullptr;
    int id = 0;
    bool group = false;  // holds other objects
  };
  struct Body {
    Collider2D* c = nullptr;
    int id = 0;  // creation order, which is also the serial order
    int owner = 0;
    bool left = false;  // left the simulation since the last step
  };

  void SetUp() override {
    Time::Reset();
    Physics2D::Reset();
    Physics2D::SetBroadPhase(GetParam().mode);
    scene.Go();
    rng.seed(GetParam().seed);
  }
  void TearDown() override { Physics2D::Reset(); }

  float Uni(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  bool Chance(float p) { return Uni(0, 1) < p; }

  Vector2 SomePlace() { return {Uni(0, GetParam().field), Uni(0, GetParam().field)}; }

  void Shape(Body& b) {
    const float size = GetParam().maxSize;
    if (auto* box = dynamic_cast<BoxCollider2D*>(b.c)) {
      box->Size = {Uni(0.02f, size), Uni(0.02f, size)};
    } else if (auto* circle = dynamic_cast<CircleCollider2D*>(b.c)) {
      circle->Radius = Uni(0.01f, size / 2);
    } else if (auto* poly = dynamic_cast<PolygonCollider2D*>(b.c)) {
      // A star-shaped outline, or now and then too few points to touch anything.
      int n = Chance(0.05f) ? 2 : 3 + Pick(5);
      poly->Points.clear();
      for (int v = 0; v < n; ++v) {
        float angle = 2 * Pi * v / n;
        float r = Uni(0.05f, size / 2);
        poly->Points.push_back({r * std::cos(angle), r * std::sin(angle)});
      }
    }
    b.c->Offset = {Uni(-0.1f, 0.1f), Uni(-0.1f, 0.1f)};
  }

  void AddCollider(int owner) {
    GameObject* g = objs[owner].g;
    Body b;
    switch (Pick(3)) {
      case 0:
        b.c = g->AddComponent<BoxCollider2D>();
        break;
      case 1:
        b.c = g->AddComponent<CircleCollider2D>();
        break;
      default:
        b.c = g->AddComponent<PolygonCollider2D>();
    }
    b.c->IsTrigger = !Chance(0.3f);
    b.id = nextBody++;
    b.owner = owner;
    Shape(b);
    ids[b.c] = b.id;
    bodies.push_back(b);
  }

  void AddObject(bool group) {
    Obj o;
    o.id = static_cast<int>(objs.size());
    o.group = group;
    GameObject* parent = nullptr;
    std::vector<int> groups;
    for (const Obj& other : objs) {
      if (other.g && other.group && other.g->ActiveInHierarchy()) groups.push_back(other.id);
    }
    if (!group && !groups.empty() && Chance(0.5f)) parent = objs[groups[Pick(groups.size())]].g;
    o.g = scene.CreateObject("O" + std::to_string(o.id), parent);
    Vector2 at = SomePlace();
    o.g->GetTransform().SetPosition({at.x, at.y, 0});
    o.g->Layer = Pick(4);
    auto* r = o.g->AddComponent<Recorder>();
    r->Out = &log;
    r->Ids = &ids;
    r->Self = o.id;
    r->SwitchesOff = GetParam().switchesOff && o.id % 8 == 3;
    objs.push_back(o);
    if (group) return;
    AddCollider(o.id);
    if (Chance(0.15f)) AddCollider(o.id);  // colliders of one object never touch each other
  }

  std::vector<bool> InSimulation() const {
    std::vector<bool> in;
    for (const Body& b : bodies) in.push_back(b.c && b.c->InSimulation());
    return in;
  }

  Body* SomeBody() {
    std::vector<Body*> live;
    for (Body& b : bodies) {
      if (b.c) live.push_back(&b);
    }
    return live.empty() ? nullptr : live[Pick(live.size())];
  }
  Obj* SomeObject() {
    std::vector<Obj*> live;
    for (Obj& o : objs) {
      if (o.g) live.push_back(&o);
    }
    return live.empty() ? nullptr : live[Pick(live.size())];
  }

  // Runs `change`, marking the colliders it takes out of the simulation.
  template <typename F>
  void Observe(F&& change) {
    std::vector<bool> before = InSimulation();
    change();
    std::vector<bool> after = InSimulation();
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i] && !after[i]) bodies[i].left = true;
    }
  }

  // One random change to the scene.
  void Act() {
    Body* b = SomeBody();
    Obj* o = SomeObject();
    if (!b || !o) return AddObject(false);
    Transform& t = objs[b->owner].g->GetTransform();
    const int what = Pick(100);
    if (what < 40) {
      Vector3 p = t.LocalPosition();
      t.SetLocalPosition({p.x + Uni(-0.5f, 0.5f), p.y + Uni(-0.5f, 0.5f), p.z});
      t.SetEulerAngles({0, 0, Uni(0, 360)});
    } else if (what < 45) {
      t.SetLocalScale({Uni(0.3f, 2) * (Chance(0.5f) ? 1 : -1), Uni(0.3f, 2), 1});
    } else if (what < 48) {
      Vector2 at = SomePlace();
      o->g->GetTransform().SetPosition({at.x, at.y, 0});
    } else if (what < 50) {
      // Far away, or so large that it covers much of the field.
      if (Chance(0.5f) && GetParam().farMoves) {
        t.SetPosition({Uni(-1e6f, 1e6f), Uni(-1e6f, 1e6f), 0});
      } else {
        float k = GetParam().field / GetParam().maxSize;
        t.SetLocalScale({k, Uni(0.5f, k), 1});
      }
    } else if (what < 56) {
      b->c->SetEnabled(!b->c->Enabled());
    } else if (what < 58) {
      // Off and on again before the step.
      Observe([&] { b->c->SetEnabled(false); });
      b->c->SetEnabled(true);
    } else if (what < 64) {
      o->g->SetActive(!o->g->ActiveSelf());
    } else if (what < 66) {
      Observe([&] { o->g->SetActive(false); });
      o->g->SetActive(true);
    } else if (what < 72) {
      b->c->IsTrigger = !b->c->IsTrigger;
    } else if (what < 78) {
      o->g->Layer = Chance(0.1f) ? 40 : Pick(4);
    } else if (what < 81) {
      Physics2D::IgnoreLayerCollision(Pick(4), Pick(4), Chance(0.5f));
    } else if (what < 84) {
      Shape(*b);
    } else if (what < 87) {
      Destroy(o->id);
    } else if (what < 89) {
      DestroyCollider(*b);
    } else if (what < 95) {
      AddObject(Chance(0.1f));
    }
    // Otherwise nothing: the step sees the same scene again.
  }

  void Destroy(int obj) {
    if (std::find(doomedObjects.begin(), doomedObjects.end(), obj) != doomedObjects.end()) return;
    doomedObjects.push_back(obj);
    scene.Destroy(objs[obj].g);
  }
  void DestroyCollider(Body& b) {
    if (std::find(doomedBodies.begin(), doomedBodies.end(), b.id) != doomedBodies.end()) return;
    doomedBodies.push_back(b.id);
    scene.Destroy(b.c);
  }

  bool Touching(const Body& x, const Body& y) const {
    if (!x.c->InSimulation() || !y.c->InSimulation() || x.owner == y.owner) return false;
    if (!x.c->IsTrigger && !y.c->IsTrigger) return false;
    if (Physics2D::GetIgnoreLayerCollision(x.c->Owner().Layer, y.c->Owner().Layer)) return false;
    return ShapesOverlap(x.c->WorldOutline(), y.c->WorldOutline());
  }

  bool Active(int obj) const { return objs[obj].g && objs[obj].g->ActiveInHierarchy(); }

  void Expect(Events& out, const char* sign, int a, int b) const {
    const Body& x = bodies[a];
    const Body& y = bodies[b];
    if (Active(x.owner)) out.push_back(Recorder::Text(x.owner, sign, y.id));
    if (Active(y.owner)) out.push_back(Recorder::Text(y.owner, sign, x.id));
  }

  // What the step must deliver, from every pair; updates the contacts.
  Events ExpectedStep() {
    std::set<std::pair<int, int>> now;
    for (size_t i = 0; i < bodies.size(); ++i) {
      if (!bodies[i].c) continue;
      for (size_t j = i + 1; j < bodies.size(); ++j) {
        if (bodies[j].c && Touching(bodies[i], bodies[j])) now.insert({int(i), int(j)});
      }
    }
    std::set<std::pair<int, int>> all = contacts;
    all.insert(now.begin(), now.end());
    Events ends, begins, stays;
    for (auto [a, b] : all) {
      const bool was = contacts.count({a, b}) > 0, is = now.count({a, b}) > 0;
      if (was && !is) {
        Expect(ends, "-", a, b);
      } else if (!was) {
        Expect(begins, "+", a, b);
      } else if (bodies[a].left || bodies[b].left) {
        ++renewals;
        Expect(ends, "-", a, b);
        Expect(begins, "+", a, b);
      } else {
        Expect(stays, "=", a, b);
      }
    }
    contacts = now;
    for (Body& b : bodies) b.left = false;
    Events all_events = ends;
    all_events.insert(all_events.end(), begins.begin(), begins.end());
    all_events.insert(all_events.end(), stays.begin(), stays.end());
    return all_events;
  }

  // The ends destruction delivers at the end of the frame, sorted: components first, then
  // objects, each subtree deactivated before its colliders end their contacts.
  Events ExpectedDestruction() {
    Events out;
    auto endAll = [&](int body, auto&& hears) {
      for (auto it = contacts.begin(); it != contacts.end();) {
        if (it->first != body && it->second != body) {
          ++it;
          continue;
        }
        const Body& x = bodies[it->first];
        const Body& y = bodies[it->second];
        if (hears(x.owner)) out.push_back(Recorder::Text(x.owner, "-", y.id));
        if (hears(y.owner)) out.push_back(Recorder::Text(y.owner, "-", x.id));
        it = contacts.erase(it);
      }
    };
    for (int id : doomedBodies) {
      endAll(id, [&](int obj) { return Active(obj); });
      bodies[id].c = nullptr;
    }
    std::set<int> gone;
    for (int obj : doomedObjects) {
      if (!objs[obj].g) continue;
      std::set<int> subtree;
      for (const Obj& o : objs) {
        if (!o.g) continue;
        for (GameObject* g = o.g; g; g = g->Parent()) {
          if (g == objs[obj].g) subtree.insert(o.id);
        }
      }
      for (const Body& b : bodies) {
        if (!b.c || !subtree.count(b.owner)) continue;
        endAll(b.id, [&](int o) { return !subtree.count(o) && Active(o); });
      }
      for (int o : subtree) {
        for (Body& b : bodies) {
          if (b.owner == o) b.c = nullptr;
        }
        gone.insert(o);
      }
    }
    for (int o : gone) objs[o].g = nullptr;
    doomedObjects.clear();
    doomedBodies.clear();
    std::sort(out.begin(), out.end());
    return out;
  }

  Scene scene;
  std::mt19937 rng;
  std::vector<Obj> objs;
  std::vector<Body> bodies;
  int nextBody = 0;
  std::unordered_map<const Collider2D*, int> ids;
  std::set<std::pair<int, int>> contacts;
  std::vector<int> doomedObjects, doomedBodies;
  size_t renewals = 0;
  Events log;
};

TEST_P(ContactModelTest, EveryStepMatchesTheAllPairsAnswer) {
  const Scenario& s = GetParam();
  for (int i = 0; i < s.objects; ++i) AddObject(i % 10 == 0);
  size_t events = 0, destroyEnds = 0;
  for (int frame = 0; frame < 300; ++frame) {
    const int actions = Pick(12);
    for (int k = 0; k < actions; ++k) Observe([&] { Act(); });

    Events expected = ExpectedStep();
    log.clear();
    // Colliders turned off by callbacks end their contacts at the next step.
    Observe([] { Physics2D::Step(); });
    ASSERT_EQ(log, expected) << "step of frame " << frame;
    ASSERT_EQ(Physics2D::ContactCount(), contacts.size()) << "frame " << frame;
    events += log.size();

    // Ends from destruction, at the end of the frame.
    log.clear();
    Events ends = ExpectedDestruction();
    Time::BeginFrame(1.0 / 60.0);
    scene.RunFrame();
    std::sort(log.begin(), log.end());
    ASSERT_EQ(log, ends) << "destruction at the end of frame " << frame;
    ASSERT_EQ(Physics2D::ContactCount(), contacts.size()) << "after destruction, frame " << frame;
    destroyEnds += ends.size();
  }
  // The run has to exercise what it checks.
  EXPECT_GT(events, 1000u);
  EXPECT_GT(destroyEnds, 0u);
  EXPECT_GT(renewals, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, ContactModelTest,
    ::testing::Values(Scenario{"Dense", 11, 120, 6, 1.2f, BroadPhase::Grid},
                      Scenario{"Sparse", 12, 200, 40, 1.5f, BroadPhase::Grid},
                      Scenario{"MixedSizes", 13, 150, 15, 6, BroadPhase::Grid},
                      Scenario{"Crowd", 14, 400, 20, 0.8f, BroadPhase::Grid},
                      Scenario{"AllPairsMode", 15, 120, 8, 1.2f, BroadPhase::AllPairs},
                      // Nothing far off: every cell of the field is filed.
                      Scenario{"NearField", 16, 300, 12, 2, BroadPhase::Grid, false},
                      Scenario{"OffInCallbacks", 17, 200, 10, 1.5f, BroadPhase::Grid, true, true},
                      Scenario{"OffInCallbacksNearField", 18, 200, 10, 1.5f, BroadPhase::Grid,
                               false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::testing
