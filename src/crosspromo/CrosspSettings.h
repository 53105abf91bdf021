#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/RenderTexture.h"

namespace farm {

// The cross-promotion build settings (assets/settings/crossp.json; `--set crossp.serverURL=...`)
// and the texture the sticker's clips play into.
//
//   crossp.serverURL    base URL of the server (scheme, host, optional base path); empty: none
//   crossp.apiVersion   the api-version query value of every request
//   crossp.externalId   this game's project id on the server
//   crossp.renderTexture.width / .height   size of the video texture in pixels
//   crossp.maxAds        at most this many ads are taken from the list (the first ones)
//   crossp.maxHeldBytes  at most this many bytes of ad files are held at once
class CrosspSettings {
 public:
  CrosspSettings() = default;
  CrosspSettings(std::string serverURL, std::string apiVersion, std::string externalId,
                 int renderTextureWidth = 480, int renderTextureHeight = 360);

  static constexpr int DefaultMaxAds = 20;
  static constexpr int64_t DefaultMaxHeldBytes = 64 << 20;

  // The crossp.* values of the loaded settings.
  static CrosspSettings FromSettings();

  int MaxAds() const { return maxAds_; }
  int64_t MaxHeldBytes() const { return maxHeldBytes_; }
  // Both at least 1 (an ad, a byte).
  void SetLimits(int maxAds, int64_t maxHeldBytes);

  const std::string& ServerURL() const { return serverURL_; }
  const std::string& ApiVersion() const { return apiVersion_; }
  const std::string& ExternalId() const { return externalId_; }
  // True when a server and a project are named.
  bool IsConfigured() const { return !serverURL_.empty() && !externalId_.empty(); }

  // Made at first use with the render system's renderer (again after a renderer change); null
  // while there is none.
  platform::RenderTexture* RenderTexture();

 private:
  std::string serverURL_;
  std::string apiVersion_ = "1.0";
  std::string externalId_;
  int renderTextureWidth_ = 480;
  int renderTextureHeight_ = 360;
  int maxAds_ = DefaultMaxAds;
  int64_t maxHeldBytes_ = DefaultMaxHeldBytes;
  std::unique_ptr<platform::RenderTexture> renderTexture_;
};

}  // namespace farm
