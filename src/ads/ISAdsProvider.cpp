/*
 * Runs interstitials and rewarded videos through the mediation SDK and the banner through the
 * banner SDK; Initialize starts both, and each finishes in its own callback. Banner views report
 * status changes to OnBannerAdViewStatusChanged, which moves currentBannerPriority to the best
 * loaded view, and show, hide and size requests find that view through InUse. The first
 * interstitial is requested a frame after start-up, later ones after a close or a failed load.
 * Callbacks that touch the provider hold a weak reference to alive_ and do nothing once it is
 * gone.
 */
#include "ads/ISAdsProvider.h"

#include <stdexcept>

#include "ads/AdMobAdsProviderSettings.h"
#include "ads/AdsAnalytics.h"
#include "ads/AdsPlugin.h"
#include "ads/InitializationCheck.h"
#include "ads/RecreateTimer.h"
#include "platform/sdk/ads/BannerAdsSdk.h"

namespace farm {

using platform::BannerAdsSdk;
using platform::MediationAdsSdk;

namespace {

// Waits one frame, then asks for the first interstitial.
Routine AdsLoad(std::weak_ptr<bool> alive, ISAdsProvider* provider) {
  co_await NextFrame;
  // The provider may be destroyed during the wait, so the token is tested before the raw pointer
  // is used.
  if (!alive.expired()) provider->LoadInterstitial();
}

}  // namespace

ISAdsProvider::ISAdsProvider() : mediation_(&MediationAdsSdk::Instance()) {}

ISAdsProvider::~ISAdsProvider() {
  // Expires the token first, so a callback that still arrives while the listeners are being
  // removed does nothing.
  alive_.reset();
  MediationAdsSdk& sdk = *mediation_;
  for (int id : listeners_) sdk.RemoveListener(id);
  // Kept apart from listeners_ because each rewarded show replaces it.
  if (action) sdk.RemoveListener(action);
}

std::vector<std::string> ISAdsProvider::BannerIds() {
  const std::pair<const char*, std::string> units[] = {
      {"ads.banners.low", AdMobAdsProviderSettings::LOW_BANNER_AD_ID()},
      {"ads.banners.medium", AdMobAdsProviderSettings::MEDIUM_BANNER_AD_ID()},
      {"ads.banners.high", AdMobAdsProviderSettings::HIGH_BANNER_AD_ID()},
  };
  std::vector<std::string> ids;
  for (const auto& [key, id] : units) {
    // Skipping shifts the priorities: with the low unit empty, medium becomes 0 and high 1. The
    // order from worse to better still holds.
    if (id.empty()) {
      LogWarning("No banner ad unit in the setting {0}", key);
      continue;
    }
    ids.push_back(id);
  }
  return ids;
}

void ISAdsProvider::Initialize() {
  std::weak_ptr<bool> alive = alive_;
  // Both networks learn who the ads are for before they start.
  const platform::Audience audience = platform::Audience::FromSettings();
  if (!InitializationCheck::ISInit) {
    MediationAdsSdk& sdk = *mediation_;
    // Added before Init, so a completion reported from within that call is heard too.
    listeners_.push_back(sdk.AddInitializationCompletedListener([this, alive] {
      if (!alive.expired()) OnMediationInitialized();
    }));
    sdk.SetAudienceMetaData(audience);
    sdk.Init(AdMobAdsProviderSettings::AppKey(), {platform::MediationAdUnit::Interstitial});
    init = true;
  }
  if (!InitializationCheck::AdMobInit) {
    // The list and the index are cleared together, so InUse gives null until a new view is chosen.
    bannerAdViews.reset();
    currentBannerPriority = NONE_BANNER_PRIORITY;
    BannerAdsSdk::Instance().SetRequestConfiguration(audience);
    BannerAdsSdk::Instance().Initialize([this, alive] {
      if (!alive.expired()) OnBannersInitialized();
    });
  }
}

void ISAdsProvider::OnMediationInitialized() {
  InitializationCheck::ISInit = true;
  MediationAdsSdk& sdk = *mediation_;
  std::weak_ptr<bool> alive = alive_;
  // These listeners are in place before the first load is scheduled, so a failure of that load
  // already leads to a retry.
  listeners_.push_back(
      sdk.AddInterstitialLoadFailedListener([this, alive](int code, const std::string& text) {
        if (!alive.expired()) OnInterstitialLoadFailed(code, text);
      }));
  listeners_.push_back(sdk.AddInterstitialClosedListener([this, alive] {
    if (!alive.expired()) OnInterstitialClosed();
  }));
  listeners_.push_back(
      sdk.AddImpressionSuccessListener([this, alive](const platform::ImpressionData* data) {
        if (!alive.expired()) OnImpressionSuccess(data);
      }));
  // The provider is not a component, so the coroutine runs on the host that AdsAnalytics supplies.
  AdsAnalytics::RoutineHost().StartRoutine(AdsLoad(alive, this));
}

void ISAdsProvider::OnBannersInitialized() {
  InitializationCheck::AdMobInit = true;
  // CreateBanners throws when no ad unit is configured; catching it here keeps the exception out
  // of the SDK's callback.
  try {
    CreateBanners(BannerIds());
  } catch (const std::exception& e) {
    LogError(e.what());
    return;
  }
  init = true;
}

void ISAdsProvider::CreateBanners(const std::vector<std::string>& ids) {
  if (ids.empty()) throw std::runtime_error("Banner ids array is empty.");
  std::weak_ptr<bool> alive = alive_;
  bannerAdViews.emplace();
  // Sized before the loop because a view starts loading in its constructor and may report at once.
  // Lookups by priority then stay in range and find null in slots not yet filled.
  bannerAdViews->resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    (*bannerAdViews)[i] = std::make_shared<BannerAdView>(ids[i], static_cast<int>(i),
                                                         [this, alive](BannerAdView& view) {
                                                           if (!alive.expired())
                                                             OnBannerAdViewStatusChanged(view);
                                                         });
  }
}

// Null without a list, with no view chosen, or with an index past the end. The list is tested
// first because the size check reads it.
BannerAdView* ISAdsProvider::InUse() const {
  if (!bannerAdViews || currentBannerPriority < 0 ||
      currentBannerPriority >= static_cast<int>(bannerAdViews->size())) {
    return nullptr;
  }
  return (*bannerAdViews)[currentBannerPriority].get();
}

// Say low (0) loads first and shows. When high (2) loads, low is hidden and high shows; when
// medium (1) loads after that, it returns early and waits. A view that reloads while in use is
// neither outranked nor hidden, just shown again.
void ISAdsProvider::OnBannerAdViewStatusChanged(BannerAdView& view) {
  using S = BannerAdView::BannerStatus;
  if (view.Status == S::FailedToLoad) {
    // The retry gets only a weak reference, so a pending timer does not keep a view alive after
    // Disable drops the list.
    std::weak_ptr<BannerAdView> weak;
    if (bannerAdViews && view.Priority < static_cast<int>(bannerAdViews->size())) {
      weak = (*bannerAdViews)[view.Priority];
    }
    view.RecreateLater(std::move(weak));
    return;
  }
  if (view.Status != S::Loaded) return;
  // Views are still being made while the first ones report: a view not in the list yet is
  // treated like any other.
  BannerAdView* inUse = InUse();
  // The better banner stays; this one stays loaded and hidden.
  if (inUse && inUse->Priority > view.Priority) return;
  if (inUse && inUse->Priority < view.Priority) inUse->Hide();
  // Set before Show, whose status change re-enters this method, so InUse already names this view
  // by then.
  currentBannerPriority = view.Priority;
  view.Show();
}

void ISAdsProvider::ShowBannerAd() {
  if (!bannerAdViews) return;
  if (BannerAdView* inUse = InUse()) {
    inUse->Show();
    return;
  }
  using S = BannerAdView::BannerStatus;
  // Goes from best to worst and stops at the first loaded view. With high Closed, medium Loading
  // and low Loaded, high is recreated, medium is passed over and low shows.
  for (int i = static_cast<int>(bannerAdViews->size()) - 1; i >= 0; --i) {
    BannerAdView& view = *(*bannerAdViews)[i];
    if (view.Status == S::Loaded) {
      currentBannerPriority = i;
      view.Show();
      return;
    }
    if (view.Status == S::Loading || view.Status == S::Hide) continue;
    view.Recreate();
  }
}

void ISAdsProvider::HideBannerAd() {
  if (BannerAdView* inUse = InUse()) inUse->Hide();
}

platform::Vector2 ISAdsProvider::GetBannerAdSize() const {
  BannerAdView* inUse = InUse();
  return inUse ? inUse->GetSize() : platform::Vector2{};
}

bool ISAdsProvider::BannerAdReady() const {
  if (!bannerAdViews) return false;
  for (const auto& v : *bannerAdViews) {
    // Slots can be null while CreateBanners is still filling the list.
    if (v && v->Status == BannerAdView::BannerStatus::Loaded) return true;
  }
  return false;
}

void ISAdsProvider::Disable() {
  // A second call finds no list and returns.
  if (!bannerAdViews) return;
  for (const auto& v : *bannerAdViews) {
    if (v) v->Destroy();
  }
  bannerAdViews.reset();
}

void ISAdsProvider::ShowInterstitialAd() {
  MediationAdsSdk& sdk = *mediation_;
  if (!sdk.IsInterstitialReady()) {
    LogInfo("Inter not ready");
    return;
  }
  sdk.ShowInterstitial();
  // Cleared only after a show request was made; when no ad is ready the flag keeps its value.
  AdsPlugin::showInter = false;
}

bool ISAdsProvider::InterstitialAdReady() const { return mediation_->IsInterstitialReady(); }

void ISAdsProvider::ShowRewardedAd(std::function<void()> listener) {
  MediationAdsSdk& sdk = *mediation_;
  if (!sdk.IsRewardedVideoAvailable()) {
    LogInfo("Reward not ready");
    return;
  }
  // At most one rewarded handler stays registered. Without the removal, an earlier caller's
  // listener would run again on the next reward.
  if (action) sdk.RemoveListener(action);
  action = sdk.AddRewardedVideoRewardedListener(
      [listener = std::move(listener)](const std::string& /*placement*/) {
        if (listener) listener();
      });
  sdk.ShowRewardedVideo();
}

bool ISAdsProvider::RewardedAdReady() const { return mediation_->IsRewardedVideoAvailable(); }

void ISAdsProvider::LoadInterstitial() {
  MediationAdsSdk& sdk = *mediation_;
  // Start-up, close and retry all end up here, so a call that finds an ad ready must not request
  // another.
  if (sdk.IsInterstitialReady()) return;
  sdk.LoadInterstitial();
  AdsAnalytics::LogLoadInter();
}

void ISAdsProvider::OnInterstitialLoadFailed(int code, const std::string& description) {
  LogWarning("Interstitial load failed, code: " + std::to_string(code) +
             ", description : " + description);
  std::weak_ptr<bool> alive = alive_;
  // Each failed load starts one timer, and its action loads again, so the attempts go on until a
  // load succeeds.
  RecreateTimer::Start<RecreateTimerIS>(
      [this, alive] {
        if (!alive.expired()) LoadInterstitial();
      },
      "ISAdsProvider.LoadInterstitial");
}

void ISAdsProvider::OnInterstitialClosed() {
  LogInfo("Interstitial closed");
  // The closed ad has been used, so the next one is requested right away.
  LoadInterstitial();
}

void ISAdsProvider::OnImpressionSuccess(const platform::ImpressionData* data) {
  if (data) AdsAnalytics::LogAdImpression(*data);
}

}  // namespace farm
