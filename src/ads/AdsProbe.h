#pragma once
#include "shell/Common.h"

namespace farm {

// Buttons for play scripts and people trying the ads out (scenes/ads/ads-play.json): each
// request the game makes, plus taking the device off and on line.
class AdsProbe : public Component {
 public:
  void ShowInterstitial();
  // Logs "AdsProbe: reward N" when paid, N counting the rewards paid so far.
  void ShowRewarded();
  void ShowBanner();
  void HideBanner();
  void GoOffline();
  void GoOnline();

  int Rewards() const { return rewards_; }

  static void Describe(Schema<AdsProbe>& s);

 private:
  int rewards_ = 0;
};

}  // namespace farm
