/*
 * Drives a banner, an interstitial and a rewarded view by their status. ChangeStatus stores the
 * new status and then calls the view's listener; for the two full-screen views that is a lambda
 * leading back to the provider, which may change the status again while the first call is still
 * running. A request does nothing while its view is not set. The lambdas also hold a weak pointer
 * to alive_, so a view that outlives the provider no longer calls into it.
 */
#include "ads/AdMobAdsProvider.h"

#include "ads/RecreateTimer.h"

namespace farm {

InterstitialAdView::InterstitialAdView(std::string id_,
                                       std::function<void(InterstitialAdView&)> listener)
    : id(std::move(id_)), onStatusChangedListener(std::move(listener)) {}

// The status is stored before the call because the listener reads it from the view. The listener
// may come back here, so the status afterwards can differ from the argument.
void InterstitialAdView::ChangeStatus(InterStatus status) {
  Status = status;
  if (onStatusChangedListener) onStatusChangedListener(*this);
}

RewardedAdView::RewardedAdView(std::string id_, std::function<void(RewardedAdView&)> listener)
    : id(std::move(id_)), onStatusChangedListener(std::move(listener)) {}

void RewardedAdView::ChangeStatus(RewardStatus status) {
  Status = status;
  if (onStatusChangedListener) onStatusChangedListener(*this);
}

AdMobAdsProvider::AdMobAdsProvider() = default;

// Expires the token the listeners check, before the provider's members go.
AdMobAdsProvider::~AdMobAdsProvider() { alive_.reset(); }

void AdMobAdsProvider::Disable() {
  if (bannerAdView) bannerAdView->Destroy();
}

void AdMobAdsProvider::ShowBannerAd() {
  if (!bannerAdView) return;
  switch (bannerAdView->Status) {
    case BannerAdView::BannerStatus::Loaded:
      bannerAdView->Show();
      break;
    case BannerAdView::BannerStatus::Loading:
      break;
    // A banner hidden earlier has status Hide, not Loaded, so it lands here and is loaded anew
    // instead of being shown again.
    default:
      bannerAdView->Recreate();
      break;
  }
}

void AdMobAdsProvider::HideBannerAd() {
  if (bannerAdView) bannerAdView->Hide();
}

platform::Vector2 AdMobAdsProvider::GetBannerAdSize() const {
  return bannerAdView ? bannerAdView->GetSize() : platform::Vector2{};
}

bool AdMobAdsProvider::BannerAdReady() const {
  // A banner already on screen has status Show and so does not count as ready.
  return bannerAdView && bannerAdView->Status == BannerAdView::BannerStatus::Loaded;
}

void AdMobAdsProvider::ShowInterstitialAd() {
  if (!interstitialAdView) return;
  using S = InterstitialAdView::InterStatus;
  if (interstitialAdView->Status != S::Loading && interstitialAdView->Status != S::Loaded) {
    interstitialAdView->ChangeStatus(S::None);
    return;
  }
  interstitialAdView->Show();
}

void AdMobAdsProvider::ShowRewardedAd(std::function<void()> listener) {
  if (!rewardedAdView) return;
  using S = RewardedAdView::RewardStatus;
  // With a status such as Closed or None the view goes back to None and the listener is dropped
  // without being called.
  if (rewardedAdView->Status != S::Loading && rewardedAdView->Status != S::Loaded) {
    rewardedAdView->ChangeStatus(S::None);
    return;
  }
  rewardedAdView->Show(std::move(listener));
}

void AdMobAdsProvider::LoadInterstitialAd(const std::string& id) {
  std::weak_ptr<bool> alive = alive_;
  interstitialAdView =
      std::make_shared<InterstitialAdView>(id, [this, alive](InterstitialAdView& v) {
        if (!alive.expired()) OnInterstitialStatusChanged(v);
      });
  // Load comes after the assignment because the status handler takes its weak pointer from the
  // member, which must already hold this view.
  interstitialAdView->Load();
}

void AdMobAdsProvider::LoadRewardedAd(const std::string& id) {
  std::weak_ptr<bool> alive = alive_;
  rewardedAdView = std::make_shared<RewardedAdView>(id, [this, alive](RewardedAdView& v) {
    if (!alive.expired()) OnRewardedStatusChanged(v);
  });
  rewardedAdView->Load();
}

void AdMobAdsProvider::OnBannerStatusChanged(BannerAdView& view) {
  using S = BannerAdView::BannerStatus;
  switch (view.Status) {
    case S::Loaded:
      view.Show();
      break;
    case S::Opening:
    case S::Closed:
      view.Recreate();
      break;
    case S::FailedToLoad:
      // RecreateLater takes a weak pointer, so a waiting retry does not keep a replaced banner
      // alive.
      view.RecreateLater(bannerAdView);
      break;
    default:
      break;
  }
}

namespace {

// A full-screen view that failed to load waits for the retry timer, then starts over; one that
// closed or failed to show starts over at once.
template <typename View>
void RetryOrStartOver(View& view, const std::shared_ptr<View>& owned, const std::string& name) {
  using S = decltype(view.Status);
  switch (view.Status) {
    case S::FailedToLoad: {
      // This calls the listener again from inside itself; Loading falls to the default case, so
      // the nesting ends there. The status goes FailedToLoad, Loading while the timer waits, then
      // None.
      view.ChangeStatus(S::Loading);
      std::weak_ptr<View> weak = owned;
      RecreateTimer::Start<RecreateTimer>(
          [weak] {
            // If the view is gone by the time the timer fires, lock gives null and nothing
            // happens.
            if (auto v = weak.lock()) v->ChangeStatus(S::None);
          },
          name + ".None " + view.id);
      break;
    }
    case S::Closed:
    case S::FailedToShow:
      view.ChangeStatus(S::None);
      break;
    default:
      break;
  }
}

}  // namespace

void AdMobAdsProvider::OnInterstitialStatusChanged(InterstitialAdView& view) {
  RetryOrStartOver(view, interstitialAdView, "InterstitialAdView");
}

void AdMobAdsProvider::OnRewardedStatusChanged(RewardedAdView& view) {
  RetryOrStartOver(view, rewardedAdView, "RewardedAdView");
}

}  // namespace farm
