/*
 * Checks the Shrinker against made-up failures whose needed steps are known in advance. A
 * predicate stands in for running the game: it says whether a candidate list of step numbers still
 * fails. The table tests cut the list to a prefix first and minimise that, and a last test
 * minimises under a small budget.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>

#include "Shrink.h"

namespace monkey {
namespace {

using Candidate = Shrinker::Candidate;

bool Contains(const Candidate& c, size_t step) {
  return std::find(c.begin(), c.end(), step) != c.end();
}

struct ShrinkCase {
  const char* name;
  size_t steps;
  std::set<size_t> needed;  // the run fails when every one of these is in it
  size_t parallel;
};
void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.name; }

class ShrinkTest : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkTest, LeavesExactlyTheStepsTheFailureNeeds) {
  const ShrinkCase& c = GetParam();
  // Atomic because the predicate may run on several threads at once when parallel is above 1.
  std::atomic<size_t> calls{0};
  Shrinker shrinker(
      [&](const Candidate& candidate) {
        ++calls;
        for (size_t s : c.needed) {
          if (!Contains(candidate, s)) return false;
        }
        return true;
      },
      c.parallel, 10000);
  const Candidate prefix = shrinker.Prefix(c.steps);
  // Steps count from 0 and the set is sorted, so its last element is the largest: for {3, 170} the
  // prefix has 171 steps.
  EXPECT_EQ(prefix.size(), *c.needed.rbegin() + 1) << "the steps after the last needed one go";
  const Candidate shortest = shrinker.Minimise(prefix);
  EXPECT_EQ(std::set<size_t>(shortest.begin(), shortest.end()), c.needed);
  EXPECT_TRUE(std::is_sorted(shortest.begin(), shortest.end())) << "the steps keep their order";
  // The count of runs that the budget is based on must match the real calls.
  EXPECT_EQ(shrinker.Runs(), calls.load());
}

INSTANTIATE_TEST_SUITE_P(Lists, ShrinkTest,
                         ::testing::Values(ShrinkCase{"OneStep", 100, {41}, 1},
                                           ShrinkCase{"TwoFarApart", 200, {3, 170}, 1},
                                           ShrinkCase{"ThreeTogether", 60, {20, 21, 22}, 1},
                                           ShrinkCase{"TheFirst", 30, {0}, 1},
                                           ShrinkCase{"ThreeAtOnce", 200, {5, 77, 150}, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Twelve runs are too few to finish 100 steps, so the result may be longer than the two needed
// steps but must still contain both.
TEST(ShrinkBudgetTest, StopsAtTheBudgetWithAFailingList) {
  Shrinker shrinker([](const Candidate& c) { return Contains(c, 7) && Contains(c, 90); }, 1, 12);
  Candidate all(100);
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  const Candidate shortest = shrinker.Minimise(all);
  EXPECT_TRUE(shrinker.OutOfBudget());
  EXPECT_LE(shrinker.Runs(), 12u);
  EXPECT_TRUE(Contains(shortest, 7) && Contains(shortest, 90)) << "what is returned still fails";
}

}  // namespace
}  // namespace monkey
