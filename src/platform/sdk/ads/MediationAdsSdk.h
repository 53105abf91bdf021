#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/sdk/Audience.h"

namespace platform {

enum class MediationAdUnit { Interstitial, RewardedVideo };

// What the network reports for a paid impression.
struct ImpressionData {
  std::string AdNetwork;
  std::string InstanceName;
  std::string AdUnit;
  double Revenue = 0;
};

// The mediation SDK that serves interstitials and rewarded videos. Listeners are added with Add*
// and removed with the id it returns. Every event runs on the main thread except the rewarded
// event, which may run on any thread.
class MediationAdsSdk {
 public:
  virtual ~MediationAdsSdk() = default;

  // Who the ads are for, passed on to every mediated network; set before Init.
  virtual void SetAudienceMetaData(const Audience& audience) = 0;
  virtual int AddInitializationCompletedListener(std::function<void()> listener) = 0;
  virtual int AddInterstitialLoadFailedListener(
      std::function<void(int errorCode, const std::string& description)> listener) = 0;
  virtual int AddInterstitialClosedListener(std::function<void()> listener) = 0;
  // `data` is null when the network sends none.
  virtual int AddImpressionSuccessListener(
      std::function<void(const ImpressionData* data)> listener) = 0;
  // The reward of a rewarded video was earned.
  virtual int AddRewardedVideoRewardedListener(
      std::function<void(const std::string& placement)> listener) = 0;
  virtual void RemoveListener(int id) = 0;

  virtual void Init(const std::string& appKey, const std::vector<MediationAdUnit>& adUnits) = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void LoadInterstitial() = 0;
  virtual void ShowInterstitial() = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  virtual void ShowRewardedVideo() = 0;

  // The SDK in use: the one installed with SetInstance, else the desktop test network.
  static MediationAdsSdk& Instance();
  // Not owned; nullptr goes back to the test network.
  static void SetInstance(MediationAdsSdk* sdk);
};

}  // namespace platform
