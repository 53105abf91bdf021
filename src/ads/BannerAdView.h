#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/sdk/ads/BannerAdsSdk.h"

namespace farm {

// One banner ad unit with its status machine. Every status change goes through ChangeStatus,
// which tells the listener, so the listener sees each intermediate status.
class BannerAdView {
 public:
  enum class BannerStatus {
    None = 0,
    Loading = 1,
    Loaded = 2,
    FailedToLoad = 3,
    Opening = 4,
    Closed = 5,
    Show = 6,
    Hide = 7
  };
  using Listener = std::function<void(BannerAdView& view)>;

  std::string id;
  int Priority = 0;
  BannerStatus Status = BannerStatus::None;
  Listener onBannerAdViewStatusChangedListener;
  std::unique_ptr<platform::BannerAdSdkView> bannerAdView;
  platform::BannerAdSize adaptiveSize;

  // Starts loading at once.
  BannerAdView(std::string id, int priority, Listener listener);
  ~BannerAdView();
  BannerAdView(const BannerAdView&) = delete;
  BannerAdView& operator=(const BannerAdView&) = delete;

  // A new SDK view, loading.
  void Recreate();
  // Marks the view loading and recreates `self` (this view, if still alive) on a retry timer.
  void RecreateLater(std::weak_ptr<BannerAdView> self);
  void Show();
  void Hide();
  void ChangeStatus(BannerStatus status);
  // Destroys the SDK view.
  void Destroy();
  // The SDK view's pixel size; (0, 0) without one.
  platform::Vector2 GetSize() const;

  static const char* StatusName(BannerStatus status);

 private:
  void Load();
  void Subscribe();

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace farm
