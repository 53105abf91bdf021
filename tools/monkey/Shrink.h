#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace monkey {

// Shortens a failing list of steps to one that still fails.
//
// `fails` runs a candidate (indices into the original list, in order) and says whether it still
// fails; `parallel` candidates may be tried at once (each gets its own call, from its own thread,
// when `parallel` is above 1). Calls stop after `budget` runs; the shortest failing list found so
// far is returned.
class Shrinker {
 public:
  using Candidate = std::vector<size_t>;
  using Test = std::function<bool(const Candidate&)>;

  Shrinker(Test fails, size_t parallel, size_t budget);

  // The shortest failing prefix (the steps after a failure cannot matter to it): a binary
  // search, assuming a longer prefix fails whenever a shorter one does.
  Candidate Prefix(size_t count);
  // Delta debugging: removes chunks, halving them as long as something goes, down to single
  // steps, so that no single step can be left out any more (within the budget).
  Candidate Minimise(Candidate failing);

  size_t Runs() const { return runs_; }
  bool OutOfBudget() const { return runs_ >= budget_; }

 private:
  // The first candidate, in order, that fails; -1 when none does (or the budget ran out).
  long FirstFailing(const std::vector<Candidate>& candidates);

  Test fails_;
  size_t parallel_;
  size_t budget_;
  size_t runs_ = 0;
};

}  // namespace monkey
