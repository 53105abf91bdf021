#pragma once
#include <cstdint>

namespace platform {

// Seedable random numbers. Integer ranges exclude the top; float ranges include both ends.
class Random {
 public:
  static void Seed(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float Value();  // [0, 1]
  static uint64_t Next();
};

}  // namespace platform
