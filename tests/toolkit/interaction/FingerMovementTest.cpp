/*
 * Runs pairs of finger positions through FingerMoved and compares each answer with the flag in its
 * table row.
 */
#include <gtest/gtest.h>

#include "toolkit/FingerMovement.h"

namespace farm {
namespace {

struct FingerCase {
  const char* name;
  platform::Vector3 from;
  platform::Vector3 to;
  bool moved;
};

// Both axes must move by more than the threshold, in either direction.
TEST(FingerMovementTest, OnlyAMoveOnBothAxesTurnsAWheel) {
  // The threshold itself does not count: a y move of exactly 0.01F gives false although x moved a
  // whole unit, while 0.011F on both axes gives true.
  const FingerCase cases[] = {
      {"still", {1, 1, 0}, {1, 1, 0}, false},
      {"diagonal", {0, 0, 0}, {0.5F, 0.5F, 0}, true},
      {"diagonal back", {0.5F, 0.5F, 0}, {0, 0, 0}, true},
      {"mixed signs", {0, 0, 0}, {-0.2F, 0.3F, 0}, true},
      {"horizontal only", {0, 0, 0}, {2, 0, 0}, false},
      {"vertical only", {0, 0, 0}, {0, 2, 0}, false},
      {"y at the threshold", {0, 0, 0}, {1, 0.01F, 0}, false},
      {"both just past it", {0, 0, 0}, {0.011F, -0.011F, 0}, true},
      {"depth ignored", {0, 0, 0}, {0, 0, 5}, false},
  };
  for (const FingerCase& c : cases) {
    EXPECT_EQ(FingerMoved(c.from, c.to), c.moved) << c.name;
  }
}

}  // namespace
}  // namespace farm
