// Trigger costs: one step over 5,000 colliders (the broad phase against all pairs), and a whole
// frame of N moving trigger colliders at a constant density, with and without the trigger step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PolygonCollider2D.h"

namespace {

using namespace platform;

// Colliders per square world unit: 5,000 over the 100 x 60 field of the step benchmark.
constexpr float kDensity = 5000.0f / (100 * 60);

// A collider of 0.1 to 1 world unit: box, circle or small polygon by turns.
Collider2D* AddShape(GameObject* g, int i, std::mt19937& rng) {
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  switch (i % 3) {
    case 0: {
      auto* b = g->AddComponent<BoxCollider2D>();
      b->Size = {uni(0.1f, 1), uni(0.1f, 1)};
      return b;
    }
    case 1: {
      auto* k = g->AddComponent<CircleCollider2D>();
      k->Radius = uni(0.05f, 0.5f);
      return k;
    }
    default: {
      auto* p = g->AddComponent<PolygonCollider2D>();
      p->Points = {{-0.3f, -0.2f}, {0.4f, -0.3f}, {0.1f, 0}, {0.3f, 0.4f}, {-0.2f, 0.3f}};
      return p;
    }
  }
}

// A farm-like spread: boxes, circles and small polygons over a field about 30 screens wide, most
// of them triggers.
void Populate(Scene& scene, int count) {
  std::mt19937 rng(7);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  for (int i = 0; i < count; ++i) {
    GameObject* g = scene.CreateObject(std::string("C").append(std::to_string(i)));
    g->GetTransform().SetPosition({uni(0, 100), uni(0, 60), 0});
    g->GetTransform().SetEulerAngles({0, 0, uni(0, 360)});
    AddShape(g, i, rng)->IsTrigger = i % 4 != 0;
  }
}

void BM_TriggerStep(benchmark::State& state) {
  const auto mode = static_cast<BroadPhase>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  Physics2D::Reset();
  Physics2D::SetBroadPhase(mode);
  {
    Scene scene;
    scene.Go();
    Populate(scene, count);
    Physics2D::Step();  // contacts begin; the measured steps see them stay
    for (auto _ : state) Physics2D::Step();
    state.counters["contacts"] = static_cast<double>(Physics2D::ContactCount());
    state.counters["pairsVisited"] = static_cast<double>(Physics2D::LastPairsVisited());
    state.SetLabel(mode == BroadPhase::AllPairs ? "all pairs" : "broad phase");
  }
  Physics2D::Reset();
}

BENCHMARK(BM_TriggerStep)
    ->ArgNames({"mode", "colliders"})
    ->Args({0, 5000})
    ->Args({static_cast<int>(BroadPhase::AllPairs), 5000})
    ->Unit(benchmark::kMillisecond);

// Drifts across a square field and bounces off its edges, turning as it goes.
class Drifter : public Component {
 public:
  Vector2 Velocity{};
  float Spin = 0;
  float Side = 1;
  void Update() override {
    Transform& t = GetTransform();
    Vector3 p = t.Position();
    const float dt = Time::DeltaTime();
    p.x += Velocity.x * dt;
    p.y += Velocity.y * dt;
    if (p.x < 0 || p.x > Side) Velocity.x = -Velocity.x;
    if (p.y < 0 || p.y > Side) Velocity.y = -Velocity.y;
    t.SetPosition(p);
    t.Rotate({0, 0, Spin * dt});
  }
};

// A whole frame of `colliders` moving triggers at a constant density: the field grows with the
// count, so each collider meets about as many others at every size. Without `physics` the frame
// moves the same objects but never steps the triggers: the rest of the frame's cost.
void FrameOfMovingTriggers(benchmark::State& state, bool physics) {
  const int count = static_cast<int>(state.range(0));
  SetLogToStderr(false);
  Time::Reset();
  Physics2D::Reset();
  {
    Scene scene;
    if (physics) Physics2D::Install(scene);
    scene.Go();
    const float side = std::sqrt(count / kDensity);
    std::mt19937 rng(11);
    auto uni = [&](float lo, float hi) {
      return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    for (int i = 0; i < count; ++i) {
      GameObject* g = scene.CreateObject(std::string("M").append(std::to_string(i)));
      g->GetTransform().SetPosition({uni(0, side), uni(0, side), 0});
      g->GetTransform().SetEulerAngles({0, 0, uni(0, 360)});
      AddShape(g, i, rng)->IsTrigger = true;
      auto* d = g->AddComponent<Drifter>();
      float angle = uni(0, 2 * Pi), speed = uni(0.5f, 3);
      d->Velocity = {speed * std::cos(angle), speed * std::sin(angle)};
      d->Spin = uni(-90, 90);
      d->Side = side;
    }
    auto frame = [&] {
      Time::BeginFrame(1.0 / 60.0);
      scene.RunFrame();
    };
    for (int i = 0; i < 30; ++i) frame();  // starts run, contacts settle
    size_t contacts = 0;
    for (auto _ : state) {
      frame();
      contacts += Physics2D::ContactCount();
    }
    state.counters["contacts"] = static_cast<double>(contacts) /
                                 static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetItemsProcessed(state.iterations() * count);
  }
  Physics2D::Reset();
  Time::Reset();
}

void BM_FrameOfMovingTriggers(benchmark::State& state) { FrameOfMovingTriggers(state, true); }
void BM_FrameOfMovingObjectsNoPhysics(benchmark::State& state) {
  FrameOfMovingTriggers(state, false);
}

BENCHMARK(BM_FrameOfMovingTriggers)
    ->ArgName("colliders")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOfMovingObjectsNoPhysics)
    ->ArgName("colliders")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
