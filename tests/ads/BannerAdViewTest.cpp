/*
 * Tests one BannerAdView, and the timers used for retries, without a provider around them.
 * Creating a view also creates an SDK view in banners; the tests raise SDK events on that object
 * and collect the resulting statuses through the view's listener. The order of those statuses
 * matters as much as the last one, since a provider reacts to each as it arrives. The timer tests
 * run the clock just short of the delay and then just past it.
 */
#include "ads/BannerAdView.h"

#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/RecreateTimer.h"

namespace farm {
namespace {

using testing::AdsTest;
using testing::LogRecorder;
using Status = BannerAdView::BannerStatus;

class BannerAdViewTest : public AdsTest {
 protected:
  std::unique_ptr<BannerAdView> MakeView() {
    // The listener stores the status at the moment of the call, because the view goes on changing
    // it. It captures the fixture, which outlives the views held by the test bodies.
    return std::make_unique<BannerAdView>("unit-1", 4,
                                          [this](BannerAdView& v) { seen.push_back(v.Status); });
  }
  std::vector<Status> seen;
};

TEST_F(BannerAdViewTest, ConstructionStartsALoadAtTheBottomWithTheAdaptiveSize) {
  auto view = MakeView();
  EXPECT_EQ(view->Status, Status::Loading);
  // The listener already runs inside the constructor, so it must not depend on the pointer that
  // make_unique has yet to return.
  EXPECT_EQ(seen, std::vector<Status>{Status::Loading});
  EXPECT_EQ(banners.Created, std::vector<std::string>{"unit-1"});
  EXPECT_EQ(banners.View("unit-1")->LoadRequests, 1);
  EXPECT_EQ(view->adaptiveSize.Width, 1920);
  EXPECT_EQ(view->Priority, 4);
}

TEST_F(BannerAdViewTest, SdkEventsBecomeStatusesAndLogLines) {
  auto view = MakeView();
  LogRecorder log;
  banners.View("unit-1")->Load();
  // Hide comes before Loaded. In the other order, a listener that shows the banner on Loaded would
  // see it hidden again at once.
  EXPECT_EQ(seen, (std::vector<Status>{Status::Loading, Status::Hide, Status::Loaded}));
  EXPECT_FALSE(banners.View("unit-1")->Shown) << "a loaded banner waits hidden";
  auto* sdkView = banners.View("unit-1");
  sdkView->OnAdFullScreenContentOpened();
  sdkView->OnAdFullScreenContentClosed();
  EXPECT_EQ(view->Status, Status::Closed);
  EXPECT_TRUE(log.Has("BannerAdView id: unit-1 loaded."));
  EXPECT_TRUE(log.Has("BannerAdView id: unit-1 opening."));
  EXPECT_TRUE(log.Has("BannerAdView id: unit-1 closed."));
}

TEST_F(BannerAdViewTest, ShowTwiceLogsOnceAndHideAlwaysHides) {
  auto view = MakeView();
  banners.View("unit-1")->Load();
  LogRecorder log;
  view->Show();
  view->Show();
  // The second Show finds the banner already showing and does not log again.
  EXPECT_EQ(log.Find("Show Banner unit-1").size(), 1u);
  EXPECT_TRUE(banners.View("unit-1")->Shown);
  view->Hide();
  view->Hide();
  EXPECT_EQ(view->Status, Status::Hide);
  EXPECT_FALSE(banners.View("unit-1")->Shown);
}

TEST_F(BannerAdViewTest, RecreateWhileLoadingStartsANewLoadWithANewSdkView) {
  auto view = MakeView();
  seen.clear();
  view->Recreate();
  EXPECT_EQ(banners.Created.size(), 2u);
  EXPECT_EQ(banners.live.size(), 1u) << "the old SDK view is gone";
  // The lookup by id now finds the new SDK view, whose own count starts from zero, so 1 means that
  // the new view was asked to load.
  EXPECT_EQ(banners.View("unit-1")->LoadRequests, 1);
  EXPECT_EQ(seen, (std::vector<Status>{Status::None, Status::Loading}));
}

TEST_F(BannerAdViewTest, SizeIsTheSdkViewsOrZeroWithoutOne) {
  auto view = MakeView();
  EXPECT_EQ(view->GetSize().x, 1920);
  EXPECT_EQ(view->GetSize().y, 90);
  // Only the SDK view goes away; the BannerAdView stays usable and answers zero for its size.
  view->Destroy();
  EXPECT_EQ(view->GetSize().x, 0);
  EXPECT_TRUE(banners.live.empty());
}

// --- retry timers ---

struct TimerCase {
  const char* name;
  // Both kinds are returned as the base pointer, so one test body serves the 40-second and the
  // 20-second timer.
  std::function<RecreateTimer*(std::function<void()>)> start;
  float seconds;
};

class RetryTimerTest : public AdsTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(RetryTimerTest, FiresOnceAfterItsRealTimeAndRemovesItself) {
  LogRecorder log;
  int fired = 0;
  RecreateTimer* timer = GetParam().start([&] { ++fired; });
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(log.Has("Start Timer"));
  // The handle turns false once the object is destroyed, whereas the raw timer pointer could no
  // longer be used after that.
  Handle<GameObject> object(timer->GetGameObject());
  Time::SetTimeScale(0);  // unscaled time counts
  // Stops 0.1 seconds short of the delay, and the next run ends 0.1 seconds past it: 39.9 and then
  // 40.1 for the banner timer.
  RunForRealTime(GetParam().seconds - 0.1);
  EXPECT_EQ(fired, 0);
  RunForRealTime(0.2);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(log.Has("Timer End retry"));
  Frame();
  EXPECT_FALSE(object) << "destroyed after firing";
  // Another full period passes, to catch a timer that would repeat.
  RunForRealTime(GetParam().seconds + 1);
  EXPECT_EQ(fired, 1);
}

INSTANTIATE_TEST_SUITE_P(Timers, RetryTimerTest,
                         ::testing::Values(TimerCase{"Banner",
                                                     [](std::function<void()> a) {
                                                       return RecreateTimer::Start<RecreateTimer>(
                                                           std::move(a), "retry");
                                                     },
                                                     40},
                                           TimerCase{"Interstitial",
                                                     [](std::function<void()> a) -> RecreateTimer* {
                                                       return RecreateTimer::Start<RecreateTimerIS>(
                                                           std::move(a), "retry");
                                                     },
                                                     20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
