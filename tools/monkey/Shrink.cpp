/*
 * Shortens a failing list with one test function and one shared count of runs. Prefix cuts off the
 * tail by a search over lengths, while Minimise takes pieces out from anywhere. Both hand their
 * candidates to FirstFailing, which runs them in batches and adds to runs_ until the budget stops
 * them.
 */
#include "Shrink.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace monkey {

Shrinker::Shrinker(Test fails, size_t parallel, size_t budget)
    : fails_(std::move(fails)), parallel_(std::max<size_t>(parallel, 1)), budget_(budget) {}

long Shrinker::FirstFailing(const std::vector<Candidate>& candidates) {
  for (size_t start = 0; start < candidates.size(); start += parallel_) {
    if (runs_ >= budget_) return -1;
    // With parallel 4, 10 candidates and 3 runs left, this batch is 3, so runs_ cannot pass the
    // budget.
    const size_t count = std::min({parallel_, candidates.size() - start, budget_ - runs_});
    // char, not bool: vector<bool> packs elements into shared bytes, which threads must not write
    // at once.
    std::vector<char> result(count, 0);
    if (count == 1) {
      result[0] = fails_(candidates[start]);
    } else {
      std::vector<std::thread> threads;
      for (size_t i = 0; i < count; ++i) {
        threads.emplace_back(
            [this, &result, &candidates, start, i] { result[i] = fails_(candidates[start + i]); });
      }
      for (auto& t : threads) t.join();
    }
    runs_ += count;
    for (size_t i = 0; i < count; ++i) {
      // The lowest index wins, not the first thread to finish, so timing does not matter.
      if (result[i]) return static_cast<long>(start + i);
    }
  }
  return -1;
}

Shrinker::Candidate Shrinker::Prefix(size_t count) {
  auto prefix = [](size_t n) {
    Candidate c(n);
    for (size_t i = 0; i < n; ++i) c[i] = i;
    return c;
  };
  // The whole list fails; look for the shortest prefix that does too.
  size_t lo = 0, hi = count;
  while (lo + 1 < hi && runs_ < budget_) {
    // With several at once, try evenly spaced lengths and keep the shortest failing one.
    const size_t k = std::min(parallel_, hi - lo - 1);
    std::vector<size_t> lengths;
    // Between 0 and 100 with three at once this tries 25, 50 and 75; if 50 is the first to fail,
    // hi becomes 50 and lo 25.
    for (size_t i = 1; i <= k; ++i) lengths.push_back(lo + (hi - lo) * i / (k + 1));
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    std::vector<Candidate> candidates;
    for (size_t n : lengths) candidates.push_back(prefix(n));
    const long first = FirstFailing(candidates);
    if (first < 0) {
      // The budget may have left lengths untested, so -1 is no ground to raise lo.
      if (runs_ >= budget_) break;
      lo = lengths.back();
    } else {
      hi = lengths[static_cast<size_t>(first)];
      if (first > 0) lo = lengths[static_cast<size_t>(first) - 1];
    }
  }
  return prefix(hi);
}

Shrinker::Candidate Shrinker::Minimise(Candidate failing) {
  size_t n = 2;
  while (failing.size() >= 2 && runs_ < budget_) {
    const size_t size = failing.size();
    n = std::min(n, size);
    std::vector<Candidate> chunks, complements;
    for (size_t i = 0; i < n; ++i) {
      // 10 steps in 4 chunks are cut at 0, 2, 5, 7 and 10; n is at most size, so no chunk is
      // empty.
      const size_t from = size * i / n, to = size * (i + 1) / n;
      Candidate chunk(failing.begin() + static_cast<long>(from),
                      failing.begin() + static_cast<long>(to));
      Candidate rest(failing.begin(), failing.begin() + static_cast<long>(from));
      rest.insert(rest.end(), failing.begin() + static_cast<long>(to), failing.end());
      chunks.push_back(std::move(chunk));
      complements.push_back(std::move(rest));
    }
    // A chunk alone (only worth trying for more than two: with two, each is the other's rest).
    if (n > 2) {
      if (long i = FirstFailing(chunks); i >= 0) {
        failing = chunks[static_cast<size_t>(i)];
        n = 2;
        continue;
      }
    }
    if (long i = FirstFailing(complements); i >= 0) {
      failing = complements[static_cast<size_t>(i)];
      n = std::max<size_t>(n - 1, 2);
      continue;
    }
    if (n >= size) break;
    n = std::min(size, n * 2);
  }
  return failing;
}

}  // namespace monkey
