#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/AdRecords.h"
#include "crosspromo/CrosspSettings.h"
#include "platform/render/RenderTexture.h"
#include "shell/Common.h"

namespace farm {

// A picture ad as a sprite: the whole texture, pivot at its centre.
struct AdSprite {
  std::shared_ptr<RenderTexture> texture;
  Vector2 size;               // pixels
  Vector2 pivot{0.5f, 0.5f};  // normalised
  explicit operator bool() const { return static_cast<bool>(texture); }
};

// The cross-promotion client. On creation it asks the server for this project's ads and
// downloads each ad's media file, one after another; once at least one file has arrived it is
// ready and hands out random ads, converts their media for display, opens their links and
// reports shows and clicks. Nothing is retried: a run whose start-up failed shows no ads.
//
// What a server can make it hold is bounded: the list is read off the main thread and only its
// first crossp.maxAds ads are taken; a file named by several ads is fetched once and shared;
// the files held together never pass crossp.maxHeldBytes (a file that would is left out).
//
// Requests (V is crossp.apiVersion; every id is percent-encoded as one path segment):
//   GET  {serverURL}/ads-management/projects/{externalId}/ads?api-version=V
//   GET  {serverURL}/files-management/files/{fileExternalId}/raw?api-version=V
//   POST {serverURL}/ads-management/projects/{projectExternalId}/ads/{adId}/show?api-version=V
//   POST {serverURL}/ads-management/projects/{projectExternalId}/ads/{adId}/clicks?api-version=V
class Crossp : public Component {
 public:
  enum class State { Initializing, Ready, Failed };

  // The name of the temporary clip file in the data folder.
  static constexpr const char* VideoFileName = "crossptemp.mp4";

  // Read from the settings on creation; tests may set them before.
  CrosspSettings& Settings() { return settings_; }
  void SetSettings(CrosspSettings settings);

  State GetState() const { return state_; }
  // True once at least one ad's file has been downloaded.
  bool IsReady() const { return availableAds_ && !availableAds_->empty(); }
  // The ads whose files arrived, in server order; none until start-up succeeded.
  const std::optional<std::vector<std::shared_ptr<const AdData>>>& AvailableAds() const {
    return availableAds_;
  }

  // A uniformly random available ad; reports its show. Throws std::logic_error("No ads
  // available") when there is none.
  std::shared_ptr<const AdData> GetRandomAvailableAd();
  // Opens the ad's link (http, https or market only) and reports the click. Nothing for null.
  // The game's taps reach it through the grown-up's gate (the sticker's click).
  void OpenAdUrl(const AdData* availableAd);
  // Whether OpenAdUrl would open the ad's link.
  static bool CanOpen(const AdData& availableAd);
  // The picture of an Image ad as a new texture; null (logged) when it cannot be decoded or no
  // renderer exists. Throws std::invalid_argument("Incorrect AvailableAd FileType.") for a
  // Video ad.
  std::unique_ptr<RenderTexture> GetTexture2DFrom(const AdData& availableAd);
  AdSprite GetSpriteFrom(const AdData& availableAd);
  // Writes a Video ad's clip to the temporary clip file (a temporary name, then a rename) and
  // returns its path; empty (logged) when it cannot be written. Stop every player of the file
  // first. Throws std::invalid_argument("Incorrect AvailableAd FileType.") for an Image ad.
  std::string GetVideoFilePathFrom(const AdData& availableAd);

  void Awake() override;
  static void Describe(Schema<Crossp>& s);

 private:
  enum class ReportKind { Show, Click };

  Routine Initialize();
  // Fills `ads` on success; on failure hands the message to OnFailed.
  Routine FetchList(std::optional<std::vector<AdDto>>& ads);
  // Fills `data` with the whole file when it arrived and holds at most `maxBytes`.
  Routine DownloadFile(const AdDto& ad, std::optional<std::string>& data, int64_t maxBytes);
  Routine Report(AdDto ad, ReportKind kind);

  void OnInitialized(std::vector<std::shared_ptr<const AdData>> ads);
  void OnFailed(const std::string& message);

  std::string ListUrl() const;
  std::string FileUrl(const AdDto& ad) const;
  std::string ReportUrl(const AdDto& ad, ReportKind kind) const;

  CrosspSettings settings_;
  bool settingsGiven_ = false;
  State state_ = State::Initializing;
  std::optional<std::vector<std::shared_ptr<const AdData>>> availableAds_;
};

}  // namespace farm
