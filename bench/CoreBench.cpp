// Engine core costs: object churn, Instantiate, routine resumption and an idle frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Schema.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

// Every frame gets this same simulated length, so the clock that the waits run on does not depend
// on how fast the machine is.
constexpr double kStep = 1.0 / 60.0;

// A component holding references, as game components do.
class BenchLinks : public Component {
 public:
  Handle<GameObject> Target;
  Handle<BenchLinks> Peer;
  std::vector<Handle<GameObject>> Items;
  PlainEvent OnDone;
  float Speed = 1;
  static void Describe(Schema<BenchLinks>& s) {
    s.Field("Target", &BenchLinks::Target)
        .Field("Peer", &BenchLinks::Peer)
        .Field("Items", &BenchLinks::Items)
        .Field("OnDone", &BenchLinks::OnDone)
        .Field("Speed", &BenchLinks::Speed);
  }
};
FARM_REGISTER_COMPONENT(BenchLinks);

// Does nothing each frame; its routine mostly waits.
class BenchIdle : public Component {
 public:
  void Update() override {}
};

// Five seconds is about 300 frames of kStep, so nearly every frame finds this routine still
// waiting. The loop never ends, so the routine stays in place for the whole run.
Routine WaitLong() {
  while (true) co_await Seconds(5);
}

// It waits again as soon as it is resumed, which gives the scheduler one resumption per routine in
// each new frame.
Routine EveryFrame() {
  while (true) co_await NextFrame;
}

// A live scene of its own for one benchmark run.
struct World {
  // The clock is reset before the scene exists, so each run starts from the same time. Go comes
  // before any object is made, so the benchmarks add objects to a scene that is already live.
  World() {
    SetLogToStderr(false);
    Time::Reset();
    scene = std::make_unique<Scene>();
    scene->Go();
  }
  // The scene goes first, while the run's clock is still in place; only then is the clock reset
  // for the next run.
  ~World() {
    scene.reset();
    Time::Reset();
  }
  void Frame() {
    Time::BeginFrame(kStep);
    scene->RunFrame();
  }
  std::unique_ptr<Scene> scene;
};

// The frame is inside the timed loop, so any work the scene puts off until then is counted with
// the create and destroy calls.
void BM_CreateAndDestroy10000Objects(benchmark::State& state) {
  World w;
  std::vector<GameObject*> made(10000);
  for (auto _ : state) {
    for (auto& g : made) g = w.scene->CreateObject("Item");
    for (auto* g : made) w.scene->Destroy(g);
    w.Frame();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CreateAndDestroy10000Objects)->Unit(benchmark::kMillisecond);

void BM_CreateAndDestroy10000Children(benchmark::State& state) {
  World w;
  // The parent is made once, outside the timing, and outlives every batch. Its children are
  // destroyed in the order they were made.
  GameObject* parent = w.scene->CreateObject("Parent");
  std::vector<GameObject*> made(10000);
  for (auto _ : state) {
    for (auto& g : made) g = w.scene->CreateObject("Item", parent);
    for (auto* g : made) w.scene->Destroy(g);
    w.Frame();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CreateAndDestroy10000Children)->Unit(benchmark::kMillisecond);

// A template of 50 objects (a root, 7 groups of 7): every object carries a component whose
// references point inside the template and at one object outside it.
GameObject* BuildTemplate(Scene& scene, GameObject* outside) {
  auto root = std::make_unique<GameObject>("Template");
  // Switched off before the scene adopts it, so the root is never active while the rest of the
  // tree is built under it.
  root->SetActive(false);
  GameObject* tmpl = scene.Adopt(std::move(root), nullptr);
  std::vector<GameObject*> all{tmpl};
  for (int g = 0; g < 7; ++g) {
    GameObject* group = scene.CreateObject("Group" + std::to_string(g), tmpl);
    all.push_back(group);
    for (int i = 0; i < 6; ++i)
      all.push_back(scene.CreateObject("Item" + std::to_string(i), group));
  }
  all.push_back(scene.CreateObject("Extra", tmpl));
  std::vector<BenchLinks*> links;
  for (GameObject* g : all) links.push_back(g->AddComponent<BenchLinks>());
  for (size_t i = 0; i < links.size(); ++i) {
    // Target is the next object in the list, and the last one wraps round to the root. Peer is
    // seven places on, the size of a group with its items: index 1 (Group0) points to index 8
    // (Group1).
    links[i]->Target = all[(i + 1) % all.size()];
    links[i]->Peer = links[(i + 7) % links.size()];
    links[i]->Items = {tmpl, outside, all[i]};
  }
  return tmpl;
}

void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
  World w;
  GameObject* outside = w.scene->CreateObject("Outside");
  GameObject* tmpl = BuildTemplate(*w.scene, outside);
  // Argument 1 copies an active template, 0 an inactive one. It is set only once the tree and its
  // references are complete.
  tmpl->SetActive(state.range(0) != 0);
  std::vector<GameObject*> copies;
  for (auto _ : state) {
    copies.push_back(Instantiate(*tmpl));
    // Copies are cleared 256 at a time with the timer paused, so neither their destruction nor the
    // frame after it is measured, and the scene stays bounded in size.
    if (copies.size() == 256) {
      state.PauseTiming();
      for (auto* c : copies) Destroy(c);
      copies.clear();
      w.Frame();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Instantiate50ObjectTemplate)->Arg(0)->Arg(1)->ArgName("active");

void BM_Resume10000WaitingRoutines(benchmark::State& state) {
  World w;
  GameObject* holder = w.scene->CreateObject("Holder");
  auto* owner = holder->AddComponent<BenchIdle>();
  for (int i = 0; i < 10000; ++i) owner->StartRoutine(EveryFrame());
  for (auto _ : state) {
    // A new frame has to begin before each call, or the routines waiting for the next frame would
    // not be due. The scheduler is called directly, which leaves the rest of a scene frame out of
    // the result.
    Time::BeginFrame(kStep);
    RoutineScheduler::Instance().ResumeReady();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Resume10000WaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_FrameOf10000IdleObjects(benchmark::State& state) {
  World w;
  for (int i = 0; i < 10000; ++i) {
    auto* c = w.scene->CreateObject("Idle")->AddComponent<BenchIdle>();
    c->StartRoutine(WaitLong());
  }
  w.Frame();  // Start
  for (auto _ : state) w.Frame();
}
BENCHMARK(BM_FrameOf10000IdleObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace platform

BENCHMARK_MAIN();
