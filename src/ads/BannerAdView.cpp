/*
 * Wraps one SDK banner and turns its events into a status that is reported to a listener.
 * Construction starts the first load; after that SDK events, Show, Hide and the recreate calls
 * move the status. The SDK view is replaced on a new load, so its callbacks check that they still
 * belong to the current one.
 */
#include "ads/BannerAdView.h"

#include "ads/RecreateTimer.h"
#include "platform/core/Log.h"

namespace farm {

using platform::BannerAdsSdk;

const char* BannerAdView::StatusName(BannerStatus status) {
  switch (status) {
    case BannerStatus::None:
      return "None";
    case BannerStatus::Loading:
      return "Loading";
    case BannerStatus::Loaded:
      return "Loaded";
    case BannerStatus::FailedToLoad:
      return "FailedToLoad";
    case BannerStatus::Opening:
      return "Opening";
    case BannerStatus::Closed:
      return "Closed";
    case BannerStatus::Show:
      return "Show";
    case BannerStatus::Hide:
      return "Hide";
  }
  return "Unknown";
}

// Load runs inside the constructor and reports Loading, so the listener is called before the
// creator holds a pointer to this view.
BannerAdView::BannerAdView(std::string id_, int priority, Listener listener)
    : id(std::move(id_)),
      Priority(priority),
      onBannerAdViewStatusChangedListener(std::move(listener)),
      adaptiveSize(BannerAdsSdk::Instance().AnchoredAdaptiveBannerSize()) {
  Load();
}

BannerAdView::~BannerAdView() {
  // The token goes first, so an event the SDK raises during Destroy is dropped.
  alive_.reset();
  Destroy();
}

void BannerAdView::ChangeStatus(BannerStatus status) {
  Status = status;
  if (onBannerAdViewStatusChangedListener) onBannerAdViewStatusChangedListener(*this);
}

void BannerAdView::Load() {
  // Only Loading and Loaded stop a new load; a shown, hidden or failed banner is destroyed and
  // built again.
  if (Status == BannerStatus::Loading || Status == BannerStatus::Loaded) return;
  Destroy();
  bannerAdView = BannerAdsSdk::Instance().CreateBottomBanner(id, adaptiveSize);
  ChangeStatus(BannerStatus::Loading);
  // Callbacks are set, and the status is Loading, before LoadAd, so an event raised during that
  // call is neither lost nor overwritten.
  Subscribe();
  if (bannerAdView) bannerAdView->LoadAd();
}

void BannerAdView::Subscribe() {
  if (!bannerAdView) return;
  platform::BannerAdSdkView* sdkView = bannerAdView.get();
  std::weak_ptr<bool> alive = alive_;
  // Events of a view that was replaced meanwhile are dropped.
  auto current = [this, alive, sdkView] {
    // The token is tested first because bannerAdView is a member and cannot be read once this
    // object is gone.
    return !alive.expired() && bannerAdView.get() == sdkView;
  };
  sdkView->OnAdLoaded = [this, current] {
    if (!current()) return;
    // Hide sets the status to Hide and notifies too, so it has to come before Loaded; the other
    // way round the banner would end as Hide.
    Hide();
    platform::LogInfo("BannerAdView id: " + id + " loaded.");
    ChangeStatus(BannerStatus::Loaded);
  };
  sdkView->OnAdFailedToLoad = [this, current](const std::string& message) {
    if (!current()) return;
    platform::LogInfo("BannerAdView id: " + id + " failed to load. Code: " + message);
    ChangeStatus(BannerStatus::FailedToLoad);
  };
  sdkView->OnAdFullScreenContentOpened = [this, current] {
    if (!current()) return;
    platform::LogInfo("BannerAdView id: " + id + " opening.");
    ChangeStatus(BannerStatus::Opening);
  };
  sdkView->OnAdFullScreenContentClosed = [this, current] {
    if (!current()) return;
    platform::LogInfo("BannerAdView id: " + id + " closed.");
    ChangeStatus(BannerStatus::Closed);
  };
}

void BannerAdView::Recreate() {
  Destroy();
  // Without the step to None, Load would return at once when the status is Loading, as it is after
  // RecreateLater.
  ChangeStatus(BannerStatus::None);
  Load();
}

void BannerAdView::RecreateLater(std::weak_ptr<BannerAdView> self) {
  // Loading during the wait keeps a direct Load from starting a second attempt before the timer
  // fires.
  ChangeStatus(BannerStatus::Loading);
  RecreateTimer::Start<RecreateTimer>(
      [self = std::move(self)] {
        if (auto v = self.lock()) v->Recreate();
      },
      "BannerAdView.Recreate " + id);
}

void BannerAdView::Show() {
  // A repeated Show does not notify the listener again; Hide has no such check and notifies on
  // each call.
  if (Status == BannerStatus::Show) return;
  platform::LogInfo("Show Banner " + id);
  if (bannerAdView) bannerAdView->Show();
  ChangeStatus(BannerStatus::Show);
}

void BannerAdView::Hide() {
  if (bannerAdView) bannerAdView->Hide();
  ChangeStatus(BannerStatus::Hide);
}

void BannerAdView::Destroy() {
  if (!bannerAdView) return;
  // The status is left as it was, so callers that need a new one set it themselves.
  bannerAdView->Destroy();
  bannerAdView.reset();
}

platform::Vector2 BannerAdView::GetSize() const {
  if (!bannerAdView) return {};
  return {bannerAdView->GetWidthInPixels(), bannerAdView->GetHeightInPixels()};
}

}  // namespace farm
