// One trigger step over 5,000 colliders: the sort-and-sweep broad phase against all pairs.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PolygonCollider2D.h"

namespace {

using namespace platform;

// A farm-like spread: boxes, circles and small polygons of 0.1 to 1 world unit over a field
// about 30 screens wide, most of them triggers.
void Populate(Scene& scene, int count) {
  std::mt19937 rng(7);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  for (int i = 0; i < count; ++i) {
    GameObject* g = scene.CreateObject(std::string("C").append(std::to_string(i)));
    g->GetTransform().SetPosition({uni(0, 100), uni(0, 60), 0});
    g->GetTransform().SetEulerAngles({0, 0, uni(0, 360)});
    Collider2D* c = nullptr;
    switch (i % 3) {
      case 0: {
        auto* b = g->AddComponent<BoxCollider2D>();
        b->Size = {uni(0.1f, 1), uni(0.1f, 1)};
        c = b;
        break;
      }
      case 1: {
        auto* k = g->AddComponent<CircleCollider2D>();
        k->Radius = uni(0.05f, 0.5f);
        c = k;
        break;
      }
      default: {
        auto* p = g->AddComponent<PolygonCollider2D>();
        p->Points = {{-0.3f, -0.2f}, {0.4f, -0.3f}, {0.1f, 0}, {0.3f, 0.4f}, {-0.2f, 0.3f}};
        c = p;
      }
    }
    c->IsTrigger = i % 4 != 0;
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
    state.SetLabel(mode == BroadPhase::SortAndSweep ? "sort-and-sweep" : "all pairs");
  }
  Physics2D::Reset();
}

BENCHMARK(BM_TriggerStep)
    ->ArgNames({"mode", "colliders"})
    ->Args({static_cast<int>(BroadPhase::SortAndSweep), 5000})
    ->Args({static_cast<int>(BroadPhase::AllPairs), 5000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
