#pragma once
#include <functional>
#include <string>

namespace farm {

// The ads facade and the analytics controller as the hub uses them. Each call does nothing when
// the scene has no facade or controller (tests, or a scene without them).
struct HubServices {
  static void ShowInterstitialAd();
  static void ShowBannerAd();
  static void HideBannerAd();
  static bool RewardedAdIsReady();
  // False, and `listener` is dropped, when there is no facade.
  static bool ShowRewardedAd(std::function<void()> listener);
  static void LogEvent(const std::string& eventName);
  // A "panel" trace line: a panel over the hub (a shop, the coins panel, the store mode, the
  // offer) came or went.
  static void TracePanel(const std::string& name, bool open);
};

class Disolve;

// Turns a dimming backdrop towards shown (fading in) or hidden, from its start, without running
// it yet; null does nothing.
void PrepareDim(Disolve* dim, bool showing);

// Coin arithmetic that saturates instead of overflowing.
int AddCoinsSaturated(int balance, int count);
int MultiplyCoinsSaturated(int coins, int factor);

}  // namespace farm
