/*
 * Checks that the grid broad phase finds the same contacts as trying all pairs, on random but
 * repeatable scenes. Populate fills the scene from one Layout and gives each shape a PairLog that
 * writes into the fixture's set. Run then steps that same scene once in the chosen mode and
 * returns a copy of the set, so the results of two modes can be compared directly.
 */
#include <random>
#include <set>

#include "PhysicsFixture.h"

namespace platform::testing {
namespace {

// Records the pairs that begin a contact.
class PairLog : public Component {
 public:
  // Not owned. Populate points it at the fixture's set; the callback uses it unchecked, so it must
  // be set before the first step.
  std::set<std::pair<std::string, std::string>>* Pairs = nullptr;
  void OnTriggerEnter2D(Collider2D& other) override {
    const std::string& a = Owner().Name;
    const std::string& b = other.Owner().Name;
    // The smaller name goes first, so a contact told to both sides is stored once: S10 and S9 give
    // {S10, S9} whichever side reports it.
    Pairs->insert(a < b ? std::pair{a, b} : std::pair{b, a});
  }
};

struct Layout {
  const char* name;
  unsigned seed;
  int count;
  Vector2 area;      // shapes are spread over [0, area]
  int bigEvery = 0;  // every so many shapes is ten times larger
  float gap = 0;     // the second half lies this far to the right of the first
};

class BroadPhaseTest : public PhysicsFixture, public ::testing::WithParamInterface<Layout> {
 protected:
  void Populate(const Layout& l) {
    // The seed and the order of the draws fix the scene, so one extra draw changes the shapes that
    // follow it.
    std::mt19937 rng(l.seed);
    auto uni = [&](float lo, float hi) {
      return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    for (int i = 0; i < l.count; ++i) {
      GameObject* g = scene().CreateObject(std::string("S").append(std::to_string(i)));
      g->Layer = static_cast<int>(rng() % 4);
      Transform& t = g->GetTransform();
      const float shift = i >= l.count / 2 ? l.gap : 0;
      t.SetPosition({shift + uni(0, l.area.x), uni(0, l.area.y), 0});
      t.SetEulerAngles({0, 0, uni(0, 360)});
      // With bigEvery 25, shapes 0, 25, 50 and so on get k = 10. Zero is tested first, which
      // avoids a modulo by zero.
      const float k = l.bigEvery && i % l.bigEvery == 0 ? 10 : 1;
      t.SetLocalScale({k * uni(0.5f, 2) * (rng() % 2 ? 1 : -1), k * uni(0.5f, 2), 1});
      Collider2D* c = nullptr;
      switch (rng() % 3) {
        case 0: {
          auto* b = g->AddComponent<BoxCollider2D>();
          b->Size = {uni(0.05f, 1.5f), uni(0.05f, 1.5f)};
          c = b;
          break;
        }
        case 1: {
          auto* k = g->AddComponent<CircleCollider2D>();
          k->Radius = uni(0.05f, 0.8f);
          c = k;
          break;
        }
        default: {
          auto* p = g->AddComponent<PolygonCollider2D>();
          int n = 3 + static_cast<int>(rng() % 5);
          for (int v = 0; v < n; ++v) {
            // A star-shaped outline: concave more often than not.
            float angle = 2 * Pi * v / n;
            float r = uni(0.1f, 1);
            p->Points.push_back({r * std::cos(angle), r * std::sin(angle)});
          }
          c = p;
        }
      }
      c->Offset = {uni(-0.3f, 0.3f), uni(-0.3f, 0.3f)};
      c->IsTrigger = rng() % 3 != 0;
      g->AddComponent<PairLog>()->Pairs = &pairs;
    }
  }

  // Reset comes first because it restores the default layer rules and would undo the two calls
  // after it. It also has to forget the earlier run's contacts, or none would begin again in this
  // one.
  std::set<std::pair<std::string, std::string>> Run(BroadPhase mode) {
    Physics2D::Reset();
    Physics2D::IgnoreLayerCollision(1, 2);
    Physics2D::IgnoreLayerCollision(3, 3);
    Physics2D::SetBroadPhase(mode);
    pairs.clear();
    Physics2D::Step();
    return pairs;
  }

  std::set<std::pair<std::string, std::string>> pairs;
};

TEST_P(BroadPhaseTest, FindsExactlyTheContactsOfAllPairs) {
  const Layout& l = GetParam();
  Populate(l);
  auto brute = Run(BroadPhase::AllPairs);
  // Read now, since the next run replaces it.
  const size_t allPairs = Physics2D::LastPairsVisited();
  auto swept = Run(BroadPhase::Grid);
  EXPECT_EQ(swept, brute);
  EXPECT_FALSE(brute.empty()) << "the layout should make contacts";
  // 600 shapes make 600 * 599 / 2 = 179700 pairs, so the grid must visit fewer than 89850.
  EXPECT_EQ(allPairs, size_t(l.count) * (l.count - 1) / 2);
  EXPECT_LT(Physics2D::LastPairsVisited(), allPairs / 2) << "the sweep should prune";
  EXPECT_EQ(Physics2D::ContactCount(), brute.size());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BroadPhaseTest,
    ::testing::Values(Layout{"Square", 1, 600, {30, 30}}, Layout{"Dense", 2, 400, {8, 8}},
                      // Tall and narrow: the sweep must take the vertical axis.
                      Layout{"Column", 3, 600, {1.5f, 200}}, Layout{"Row", 4, 600, {200, 1.5f}},
                      // A few shapes each over many cells, among small ones.
                      Layout{"SomeLarge", 5, 600, {30, 30}, 25},
                      // Two crowds far apart: the cells between them are never filed.
                      Layout{"TwoCrowds", 6, 600, {20, 20}, 0, 1e5f},
                      Layout{"TwoCrowdsSomeLarge", 7, 600, {20, 20}, 15, 5e3f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::testing
