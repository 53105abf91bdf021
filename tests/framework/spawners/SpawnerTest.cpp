/*
 * Tests the components that place copies of a template: the timed or manual item spawner, the
 * hexagonal point grid and the round grid patch. The item spawner tests build a spawner that stays
 * inactive until the test activates it, then step the scene frame by frame and record when each
 * new copy shows up. Those times and the copies' positions are compared with values worked out
 * from count, delay and spots. The grid tests recompute the expected points or cells independently
 * and compare them with what the component made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "framework/FrameworkFixture.h"
#include "framework/GridSpawner.h"
#include "framework/HexGrid.h"
#include "framework/ItemSpawner.h"

namespace farm {
namespace {

using testing::FrameworkTest;

class SpawnerTest : public FrameworkTest {
 protected:
  // A spawner at (10, 0, 0) with an inactive template and `spots`; inactive until Start().
  ItemSpawner* MakeSpawner(int count, float delay, std::vector<Vector3> spots,
                           bool manual = false) {
    // The template is inactive too, so a copy that reports itself active must have been activated
    // by the spawner.
    worm = Make("Worm");
    worm->SetActive(false);
    GameObject* g = Make("Spawner", nullptr, {10, 0, 0});
    // Activation starts an automatic run, so the object has to be inactive before the component
    // gets its fields.
    g->SetActive(false);
    auto* s = g->AddComponent<ItemSpawner>();
    s->ItemTemplate = worm;
    s->Count = count;
    s->Delay = delay;
    s->Positions = std::move(spots);
    s->IsSpawnManually = manual;
    return s;
  }
  // Copies still standing under the spawner.
  std::vector<GameObject*> Copies(ItemSpawner* s) {
    std::vector<GameObject*> out;
    for (auto& c : s->Owner().Children()) {
      if (!c->IsDestroyed()) out.push_back(c.get());
    }
    return out;
  }
  // Runs `seconds`, noting the game time at which each new copy appeared.
  std::vector<double> SpawnTimes(ItemSpawner* s, double seconds) {
    // Works across several calls in one test: `seen` remembers copies already noted, so a later
    // call returns only newer ones. A test that builds a new scene must clear `seen` first.
    std::vector<double> times;
    double end = Now() + seconds;
    auto note = [&] {
      for (GameObject* c : Copies(s)) {
        if (seen.insert(c->Id().index).second) times.push_back(Now());
      }
    };
    // The first copy of a run appears on activation itself, before any frame, so it has to be
    // noted here to get the right time.
    note();
    // The small margin keeps rounding in the summed frame times from adding one more frame.
    while (Now() < end - 1e-9) {
      Frame();
      note();
    }
    return times;
  }
  static void ExpectTimes(const std::vector<double>& got, const std::vector<double>& want) {
    // A fatal failure leaves only this helper, not the calling test, but it protects the indexing
    // below from lists of different length.
    ASSERT_EQ(got.size(), want.size());
    // Copies can appear only on frame boundaries, hence a tolerance of one and a half frames.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1.5 * Step) << i;
  }

  GameObject* worm = nullptr;
  std::set<uint32_t> seen;
};

struct RunCase {
  const char* name;
  int count;
  float delay;
  int spots;
  bool useOffsetZ;
};

TEST_F(SpawnerTest, AnAutomaticRunMakesCountCopiesDelayApartOnFreeSpotsFirst) {
  const RunCase cases[] = {
      {"three copies, four spots", 3, 1, 4, true},
      {"five copies, two spots", 5, 0.5f, 2, true},
      {"spot z kept", 2, 0.25f, 3, false},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene();
    seen.clear();
    std::vector<Vector3> spots;
    // The spots have y 1 and x from 0 up, so they can't be mistaken for the spawner's own place at
    // (10, 0).
    for (int i = 0; i < c.spots; ++i) spots.push_back({float(i), 1, 5});
    ItemSpawner* s = MakeSpawner(c.count, c.delay, spots);
    s->IsUseOffsetZ = c.useOffsetZ;
    double start = Now();
    s->Owner().SetActive(true);
    // Runs well past the last copy, so one copy too many would be noticed: for three copies 1 s
    // apart the last comes at 2 s and the watch ends at 5 s.
    std::vector<double> times = SpawnTimes(s, c.count * c.delay + 2);
    std::vector<double> want;
    // The first copy has no delay: five copies 0.5 s apart are due at 0, 0.5, 1, 1.5 and 2 s.
    for (int i = 0; i < c.count; ++i) want.push_back(start + i * c.delay);
    ExpectTimes(times, want);

    std::set<float> spotsUsed;
    int atOwnPosition = 0;
    for (GameObject* copy : Copies(s)) {
      EXPECT_TRUE(copy->ActiveSelf());
      Vector3 p = copy->GetTransform().Position();
      // With the offset in use z becomes -3 whatever the spot says; otherwise the spot's z of 5
      // stays.
      EXPECT_EQ(p.z, c.useOffsetZ ? -3.0f : 5.0f);
      // A copy that finds no free spot stands at the spawner's own position.
      if (p.x == 10 && p.y == 0) {
        ++atOwnPosition;
      } else {
        EXPECT_EQ(p.y, 1);
        spotsUsed.insert(p.x);
      }
    }
    // Five copies on two spots give two on spots and three at the spawner; three copies on four
    // spots give three and none.
    int onSpots = std::min(c.count, c.spots);
    EXPECT_EQ(static_cast<int>(spotsUsed.size()), onSpots) << "each spot once";
    EXPECT_EQ(atOwnPosition, c.count - onSpots);
    EXPECT_FALSE(s->IsRunning());
  }
}

TEST_F(SpawnerTest, ActivatingAgainDuringARunRestartsItInsteadOfAddingASecondOne) {
  ItemSpawner* s = MakeSpawner(3, 1, {});
  double start = Now();
  s->Owner().SetActive(true);
  std::vector<double> times = SpawnTimes(s, 0.5);
  // Comes 0.5 s into the first run, before its second copy is due at 1 s. If the old run went on,
  // that copy would add an unexpected time to the list.
  s->Activate();
  std::vector<double> later = SpawnTimes(s, 5);
  times.insert(times.end(), later.begin(), later.end());
  // One copy of the first run, then three of the new one, a second apart.
  ExpectTimes(times, {start, start + 0.5, start + 1.5, start + 2.5});
}

TEST_F(SpawnerTest, ResetDuringARunRemovesTheCopiesAndTheRunGoesOn) {
  ItemSpawner* s = MakeSpawner(4, 1, {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}});
  s->Owner().SetActive(true);
  SpawnTimes(s, 1.5);
  // Copies at 0 and 1 s have appeared by 1.5 s; the ones due at 2 and 3 s are still to come.
  ASSERT_EQ(Copies(s).size(), 2u);
  s->Reset();
  Frame();
  EXPECT_TRUE(Copies(s).empty());
  SpawnTimes(s, 3);
  EXPECT_EQ(Copies(s).size(), 2u);
  // The count still includes the two removed copies, so the run stops after four spawns in all and
  // not after four standing copies.
  EXPECT_EQ(s->CurrentCount(), 4);
}

TEST_F(SpawnerTest, ReactivationStartsAFreshRunWithEverySpotFree) {
  ItemSpawner* s = MakeSpawner(2, 1, {{1, 1, 0}, {2, 1, 0}});
  s->Owner().SetActive(true);
  SpawnTimes(s, 0.5);
  s->Owner().SetActive(false);
  // Three seconds would be ample for the second copy if the run had survived deactivation.
  SpawnTimes(s, 3);
  EXPECT_EQ(s->CurrentCount(), 1) << "deactivation ends the run";
  s->Owner().SetActive(true);
  SpawnTimes(s, 3);
  std::vector<GameObject*> copies = Copies(s);
  ASSERT_EQ(copies.size(), 2u) << "earlier copies destroyed";
  // Different x values, neither of them 10, mean both spots were used again, including the one
  // taken in the first run.
  EXPECT_NE(copies[0]->GetTransform().Position().x, copies[1]->GetTransform().Position().x);
  for (GameObject* c : copies) EXPECT_NE(c->GetTransform().Position().x, 10);
}

TEST_F(SpawnerTest, AManualSpawnerMakesOneCopyPerCallAndKeepsThemOverReactivation) {
  ItemSpawner* s = MakeSpawner(3, 1, {{1, 1, 0}}, true);
  s->Owner().SetActive(true);
  SpawnTimes(s, 3);
  // Count is 3, yet activating a manual spawner makes nothing by itself.
  EXPECT_TRUE(Copies(s).empty());
  s->SpawnNext();
  s->SpawnNext();
  EXPECT_EQ(s->CurrentCount(), 2);
  s->Owner().SetActive(false);
  s->Owner().SetActive(true);
  Frame();
  EXPECT_EQ(Copies(s).size(), 2u);
  // Reactivation sets the count back to 0 but leaves both copies standing; only the Reset below
  // removes them.
  EXPECT_EQ(s->CurrentCount(), 0);
  s->Reset();
  Frame();
  EXPECT_TRUE(Copies(s).empty());
}

TEST_F(SpawnerTest, EachSpawnLeavesParticlesForASecond) {
  ItemSpawner* s = MakeSpawner(1, 1, {{1, 1, 0}}, true);
  GameObject* puff = Make("Puff");
  puff->SetActive(false);
  s->SpawnParticles = puff;
  s->Owner().SetActive(true);
  GameObject* copy = s->SpawnNext();
  ASSERT_NE(copy, nullptr);
  std::vector<GameObject*> both = Copies(s);
  // The effect becomes a child of the spawner just like the item, so Copies returns both and the
  // item has to be told apart by pointer.
  ASSERT_EQ(both.size(), 2u);
  GameObject* effect = both[0] == copy ? both[1] : both[0];
  EXPECT_EQ(effect->Name, "Puff");
  // Takes x and y from the spot and z -3, although both the spot and the template have z 0.
  EXPECT_EQ(effect->GetTransform().Position(), (Vector3{1, 1, -3}));
  Handle<GameObject> effectHandle(effect);
  RunFor(0.9);
  EXPECT_TRUE(effectHandle);
  RunFor(0.2);
  EXPECT_FALSE(effectHandle);
  EXPECT_EQ(Copies(s).size(), 1u);
}

// One grid setup with the distances expected between neighbouring columns and rows. An inner
// radius r gives 2r and r times the square root of 3, so 0.5 yields 1 and 0.866. An outer radius R
// gives R times the square root of 3 and 1.5R, so 1 yields 1.732 and 1.5.
struct HexCase {
  const char* name;
  int x, y;
  float radius;
  bool inner;
  Vector3 bottomLeft;
  float pitchX, pitchY;
};

TEST_F(SpawnerTest, AHexGridListsItsPointsColumnByColumnWithOddRowsShifted) {
  const HexCase cases[] = {
      {"defaults", 5, 5, 0.5f, true, {}, 1.0f, 0.8660254f},
      {"outer radius, shifted", 3, 2, 1, false, {2, -4, 0}, 1.7320508f, 1.5f},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* grid = Make("Grid")->AddComponent<HexGrid>();
    grid->X = c.x;
    grid->Y = c.y;
    grid->Radius = c.radius;
    grid->UseAsInnerCircleRadius = c.inner;
    grid->BottomLeft = c.bottomLeft;
    std::vector<Vector3> points = grid->GenerateGrid();
    EXPECT_NEAR(grid->OffsetX(), c.pitchX, 1e-5);
    EXPECT_NEAR(grid->OffsetY(), c.pitchY, 1e-5);
    ASSERT_EQ(points.size(), static_cast<size_t>(c.x * c.y));
    for (int i = 0; i < c.x; ++i) {
      for (int j = 0; j < c.y; ++j) {
        // Points run up one column before the next begins: with two rows, column 1 row 1 is at
        // index 1 * 2 + 1 = 3.
        Vector3 p = points[i * c.y + j];
        // Odd rows move right by half a column.
        float column = j % 2 ? i + 0.5f : float(i);
        // Only half of BottomLeft is added. In the second case, column 1 row 1 lies at x 1.732 *
        // 1.5 + 1 = 3.598 and y 1.5 - 2 = -0.5.
        EXPECT_NEAR(p.x, c.pitchX * column + c.bottomLeft.x / 2, 1e-4);
        EXPECT_NEAR(p.y, c.pitchY * j + c.bottomLeft.y / 2, 1e-4);
        EXPECT_EQ(p.z, 0);
      }
    }
    // A grid without columns yields an empty list rather than an error.
    grid->X = 0;
    EXPECT_TRUE(grid->GenerateGrid().empty());
  }
}

TEST_F(SpawnerTest, AGridPatchFillsTheCellsInsideItsCircle) {
  GameObject* stone = Make("Stone");
  GameObject* g = Make("Patch");
  g->SetActive(false);
  auto* patch = g->AddComponent<GridSpawner>();
  patch->spawnTransform = &stone->GetTransform();
  patch->spacing = 1;
  patch->minSpacing = 1;  // no jitter
  patch->numColumns = 4;
  g->SetActive(true);
  Frame();
  // h = 2: cells of the 4 x 4 grid within 2 of (2, 2).
  std::set<std::pair<float, float>> cells;
  for (auto& c : g->Children()) {
    Vector3 p = c->GetTransform().Position();
    cells.insert({p.x, p.y});
  }
  std::set<std::pair<float, float>> want;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // The border counts as inside: (0, 2) at distance exactly 2 is filled, (0, 1) at 2.24 is
      // not. That leaves 11 of the 16 cells.
      if (std::hypot(i - 2.0f, j - 2.0f) <= 2) want.insert({float(i), float(j)});
    }
  }
  EXPECT_EQ(cells, want);

  // With one column the circle has radius 0.5 around (0.5, 0.5), and the cell at (0, 0) is 0.707
  // away, so the refreshed patch is empty.
  patch->numColumns = 1;
  patch->update = true;
  Frame();
  Frame();
  EXPECT_TRUE(g->Children().empty()) << "one cell lies outside its own circle";
}

TEST_F(SpawnerTest, GridPatchJitterStaysWithinHalfTheSpareSpacing) {
  GameObject* stone = Make("Stone");
  GameObject* g = Make("Patch");
  g->SetActive(false);
  auto* patch = g->AddComponent<GridSpawner>();
  patch->spawnTransform = &stone->GetTransform();
  patch->spacing = 2;
  patch->minSpacing = 1;
  patch->numColumns = 6;
  g->SetActive(true);
  Frame();
  ASSERT_FALSE(g->Children().empty());
  bool moved = false;
  for (auto& c : g->Children()) {
    Vector3 p = c->GetTransform().Position();
    // Subtracts the nearest lattice point to get the jitter alone: x 4.3 rounds to 4 and leaves
    // 0.3. This works because the largest jitter, (2 - 1) / 2 = 0.5, is less than half the
    // spacing.
    float dx = p.x - 2 * std::round(p.x / 2), dy = p.y - 2 * std::round(p.y / 2);
    EXPECT_LE(std::fabs(dx), 0.5f + 1e-5f);
    EXPECT_LE(std::fabs(dy), 0.5f + 1e-5f);
    moved = moved || dx != 0 || dy != 0;
  }
  // Without this, a patch with no jitter at all would pass the bounds above.
  EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace farm
