/*
 * Forwards the hub's ad and analytics calls to the matching component and holds small helpers for
 * coins and the backdrop. Each ad or analytics call looks its target up anew, so no pointer is
 * kept that could outlive a scene. The trace call needs no such component.
 */
#include "hub/HubServices.h"

#include <climits>

#include "ads/AdsPlugin.h"
#include "analytics/AnalyticsController.h"
#include "platform/core/Trace.h"
#include "toolkit/Disolve.h"

namespace farm {

namespace {
// Asks the type for its instance first; the search through the current scene covers a component
// that InstanceIfAny does not report.
template <typename T>
T* Find() {
  if (T* t = T::InstanceIfAny()) return t;
  if (Scene* scene = Scene::Current()) return scene->FindObjectOfType<T>();
  return nullptr;
}
}  // namespace

void HubServices::ShowInterstitialAd() {
  if (AdsPlugin* ads = Find<AdsPlugin>()) ads->ShowInterstitialAd();
}

void HubServices::ShowBannerAd() {
  if (AdsPlugin* ads = Find<AdsPlugin>()) ads->ShowBannerAd();
}

void HubServices::HideBannerAd() {
  if (AdsPlugin* ads = Find<AdsPlugin>()) ads->HideBannerAd();
}

bool HubServices::RewardedAdIsReady() {
  AdsPlugin* ads = Find<AdsPlugin>();
  return ads && ads->RewardedAdIsReady();
}

bool HubServices::ShowRewardedAd(std::function<void()> listener) {
  AdsPlugin* ads = Find<AdsPlugin>();
  if (!ads) return false;
  ads->ShowRewardedAd(std::move(listener));
  // True means that the request was passed on, not that an ad was shown.
  return true;
}

void HubServices::LogEvent(const std::string& eventName) {
  if (AnalyticsController* analytics = Find<AnalyticsController>()) analytics->LogEvent(eventName);
}

void HubServices::TracePanel(const std::string& name, bool open) {
  platform::Trace::Write("panel", {{"name", name}, {"open", open}});
}

int AddCoinsSaturated(int balance, int count) {
  // Widened before adding, so the sum itself cannot overflow: 2000000000 + 500000000 is held in
  // full and then cut to INT_MAX, 2147483647.
  long long sum = static_cast<long long>(balance) + count;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

int MultiplyCoinsSaturated(int coins, int factor) {
  long long product = static_cast<long long>(coins) * factor;
  if (product > INT_MAX) return INT_MAX;
  if (product < INT_MIN) return INT_MIN;
  return static_cast<int>(product);
}

void PrepareDim(Disolve* dim, bool showing) {
  if (!dim) return;
  // The direction is set before the reset, so that ResetToDefault runs with the new values.
  dim->Invert = showing;
  dim->IsInvertReset = false;
  dim->ResetToDefault();
}

}  // namespace farm
