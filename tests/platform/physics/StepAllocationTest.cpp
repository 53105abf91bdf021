// A step that finds the same contacts as the last one allocates nothing: its buffers keep their
// room from step to step.
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "PhysicsFixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<size_t> allocations{0};
}  // namespace

// Every allocation of this test program passes here; only those made while counting are counted.
void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace platform::testing {
namespace {

class StayCounter : public Component {
 public:
  size_t* Stays = nullptr;
  void OnTriggerStay2D(Collider2D&) override { ++*Stays; }
};

struct Crowd {
  const char* name;
  int count;
  float field;
  int bigEvery;  // every so many colliders covers many cells (0: none)
  BroadPhase mode;
};

class StepAllocationTest : public EngineFixture, public ::testing::WithParamInterface<Crowd> {};

TEST_P(StepAllocationTest, SteadyStepsAllocateNothing) {
  const Crowd& c = GetParam();
  Physics2D::SetBroadPhase(c.mode);
  GoLive();
  std::mt19937 rng(5);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  size_t stays = 0;
  for (int i = 0; i < c.count; ++i) {
    GameObject* g = scene().CreateObject("C" + std::to_string(i));
    g->GetTransform().SetPosition({uni(0, c.field), uni(0, c.field), 0});
    g->GetTransform().SetEulerAngles({0, 0, uni(0, 360)});
    const float k = c.bigEvery && i % c.bigEvery == 0 ? 12 : 1;
    if (i % 2) {
      g->AddComponent<BoxCollider2D>()->Size = {k * uni(0.2f, 1), k * uni(0.2f, 1)};
    } else {
      g->AddComponent<CircleCollider2D>()->Radius = k * uni(0.1f, 0.5f);
    }
    g->GetComponent<Collider2D>()->IsTrigger = true;
    g->AddComponent<StayCounter>()->Stays = &stays;
  }
  Physics2D::Step();  // the contacts begin
  Physics2D::Step();  // and stay
  const size_t contacts = Physics2D::ContactCount();
  ASSERT_GT(contacts, 0u);

  stays = 0;
  allocations = 0;
  counting = true;
  for (int i = 0; i < 5; ++i) Physics2D::Step();
  counting = false;
  EXPECT_EQ(allocations.load(), 0u);
  EXPECT_EQ(stays, 5 * 2 * contacts);
  EXPECT_EQ(Physics2D::ContactCount(), contacts);
}

INSTANTIATE_TEST_SUITE_P(Crowds, StepAllocationTest,
                         ::testing::Values(Crowd{"Grid", 400, 15, 0, BroadPhase::Grid},
                                           Crowd{"GridSomeLarge", 400, 15, 20, BroadPhase::Grid},
                                           Crowd{"AllPairs", 200, 10, 0, BroadPhase::AllPairs}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::testing
