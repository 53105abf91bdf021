/*
 * Exercises four global services: seeded random numbers, text formatting, the main-thread action
 * queue and the frame clock. Random and Time keep state between calls, so tests set it with Seed
 * or Reset before comparing values. The queue tests use the CoreTest fixture: actions are
 * enqueued, Frame() advances one frame, and what ran is read back from Journal in the order Note
 * recorded it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "CoreFixture.h"
#include "platform/core/Format.h"
#include "platform/core/MainThread.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace platform {
namespace {

using testing::CoreTest;
using testing::Journal;
using testing::Note;
using Strings = std::vector<std::string>;

// With 2000 draws over five values, comparing the whole set shows that -2 is reachable and 3 is
// not. Range(4, 5) therefore has one possible result.
TEST(RandomTest, IntRangesExcludeTheTop) {
  Random::Seed(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(Random::Range(4, 5), 4);
  EXPECT_EQ(Random::Range(4, 4), 4) << "an empty range gives its minimum";
}

TEST(RandomTest, FloatRangesStayWithinBothEnds) {
  Random::Seed(11);
  const std::vector<std::pair<float, float>> ranges = {{0.0f, 1.0f}, {-0.1f, 0.3f},  {0.1f, 0.7f},
                                                       {1.5f, 2.5f}, {-3.3f, -1.1f}, {2.0f, 2.0f}};
  for (auto [lo, hi] : ranges) {
    float min = hi, max = lo;
    for (int i = 0; i < 20000; ++i) {
      float v = Random::Range(lo, hi);
      ASSERT_GE(v, lo) << lo << ".." << hi;
      ASSERT_LE(v, hi) << lo << ".." << hi;
      min = std::min(min, v);
      max = std::max(max, v);
    }
    // The extremes must come within 1% of the width of each end, so 0 to 1 needs a draw below
    // about 0.01. The extra 1e-6 lets the range 2 to 2 pass this strict comparison.
    EXPECT_LT(min, lo + (hi - lo) * 0.01f + 1e-6f);
    EXPECT_GT(max, hi - (hi - lo) * 0.01f - 1e-6f);
  }
  for (int i = 0; i < 1000; ++i) {
    float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

TEST(RandomTest, ASeedMakesTheSequenceReproducible) {
  // Alternates the int and float overloads so that both must follow the seed; double holds either
  // result exactly.
  auto draw = [] {
    std::vector<double> out;
    for (int i = 0; i < 20; ++i) {
      out.push_back(Random::Range(0, 1000));
      out.push_back(Random::Range(-1.0f, 1.0f));
    }
    return out;
  };
  Random::Seed(42);
  auto first = draw();
  Random::Seed(42);
  EXPECT_EQ(draw(), first);
  Random::Seed(43);
  EXPECT_NE(draw(), first);
}

struct FormatCase {
  std::string expected;
  std::string actual;
};

TEST(FormatTest, PositionalPlaceholdersAndFormats) {
  enum class Stage { Stage1 = 0, LevelEnd = -1 };
  // Placeholders that match no argument stay as text: {x} is not an index and {3} is past the
  // single argument. Doubled braces give single ones. Formats round, so 59.9 becomes 60, and an
  // enum prints its underlying number.
  const std::vector<FormatCase> cases = {
      {"currentProgress 3", Format("currentProgress {0}", 3)},
      {"Set scene Carrots", Format("Set scene {0}", std::string("Carrots"))},
      {"b a b", Format("{1} {0} {1}", "a", "b")},
      {"2.5 ms (400 fps)", Format("{0:0.0} ms ({1:0.} fps)", 2.5, 400.0)},
      {"16.7 ms (60 fps)", Format("{0:0.0} ms ({1:0.} fps)", 16.6667f, 59.9f)},
      {"3.0", Format("{0:0.0}", 3)},
      {"007", Format("{0:D3}", 7)},
      {"1.25", Format("{0:F2}", 1.25)},
      {"0.1", Format("{0}", 0.1f)},
      {"-1", Format("{0}", Stage::LevelEnd)},
      {"True False", Format("{0} {1}", true, false)},
      {"{0} {x}", Format("{{0}} {x}", 5)},
      {"{3}", Format("{3}", 1)},
      {"open {", Format("open {", 1)},
      {"no args", Format("no args")},
  };
  for (auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

class MainThreadTest : public CoreTest {};

TEST_F(MainThreadTest, ActionsFromAnotherThreadRunAtTheNextFrameOnTheMainThread) {
  GoLive();
  MainThread::MarkMainThread();
  std::atomic<bool> ranOnMain{false};
  std::thread worker([&ranOnMain] {
    for (int i = 0; i < 3; ++i) {
      // i is copied because the action runs after the loop has ended, while the flag outlives the
      // frame that runs it.
      MainThread::Enqueue([&ranOnMain, i] {
        ranOnMain = MainThread::IsMainThread();
        Note("queued " + std::to_string(i));
      });
    }
  });
  // Joining first guarantees that all three actions are queued before Pending is read.
  worker.join();
  EXPECT_EQ(MainThread::Pending(), 3u);
  EXPECT_TRUE(Journal().empty()) << "nothing runs before the next frame";
  Frame();
  EXPECT_EQ(Journal(), (Strings{"queued 0", "queued 1", "queued 2"}));
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(MainThread::Pending(), 0u);
}

// Deferring the nested action means one that requeues itself cannot keep a frame from finishing.
TEST_F(MainThreadTest, AnActionQueuedByAnActionRunsAFrameLater) {
  GoLive();
  MainThread::Enqueue([] {
    Note("first");
    MainThread::Enqueue([] { Note("second"); });
  });
  Frame();
  EXPECT_EQ(Journal(), (Strings{"first"}));
  Frame();
  EXPECT_EQ(Journal(), (Strings{"first", "second"}));
}

TEST_F(MainThreadTest, QueuedActionsRunBeforeStartAndUpdate) {
  testing::Probe* p = MakeProbe("P");
  GoLive();
  Journal().clear();
  MainThread::Enqueue([] { Note("queued"); });
  Frame();
  EXPECT_EQ(Journal(), (Strings{"queued", "P.Start", "P.Update"}));
  EXPECT_EQ(p->updates, 1);
}

// The hold also covers actions queued before it, and other threads can still enqueue.
TEST_F(MainThreadTest, AHeldQueueKeepsItsActionsInOrderUntilReleased) {
  GoLive();
  MainThread::Enqueue([] { Note("before"); });
  MainThread::SetHeld(true);
  std::thread worker([] { MainThread::Enqueue([] { Note("from a worker"); }); });
  worker.join();
  Frame();
  Frame();
  EXPECT_TRUE(Journal().empty()) << "nothing runs while the queue is held";
  EXPECT_EQ(MainThread::Pending(), 2u);
  MainThread::SetHeld(false);
  Frame();
  EXPECT_EQ(Journal(), (Strings{"before", "from a worker"}));
}

TEST(TimeTest, ClocksFollowTheStepScaleAndPause) {
  Time::Reset();
  Time::BeginFrame(0.1);
  EXPECT_EQ(Time::FrameCount(), 1u);
  EXPECT_NEAR(Time::DeltaTime(), 0.1, 1e-6);
  Time::BeginFrame(2.0);
  EXPECT_NEAR(Time::DeltaTime(), Time::MaxDeltaTime, 1e-6) << "long frames are clamped";
  EXPECT_NEAR(Time::RealtimeSinceStartup(), 2.1, 1e-9) << "real time is not";
  Time::SetTimeScale(0.5f);
  Time::BeginFrame(0.1);
  EXPECT_NEAR(Time::DeltaTime(), 0.05, 1e-6);
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.1, 1e-6);
  Time::SetPaused(true);
  double t = Time::TimeSinceStart();
  Time::BeginFrame(0.1);
  EXPECT_EQ(Time::TimeSinceStart(), t);
  EXPECT_EQ(Time::DeltaTime(), 0.0f);
  // Real time adds each raw step despite clamp, scale and pause: 0.1 + 2.0 + 0.1 + 0.1 = 2.3.
  EXPECT_NEAR(Time::RealtimeSinceStartup(), 2.3, 1e-9);
  Time::Reset();
}

}  // namespace
}  // namespace platform
