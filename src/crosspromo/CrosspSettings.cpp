/*
 * Builds the cross-promotion settings from the loaded values, forces sizes and limits into usable
 * ranges, and creates the video texture on demand.
 */
#include "crosspromo/CrosspSettings.h"

#include <algorithm>

#include "platform/app/Settings.h"

namespace farm {

namespace {
// Larger textures are clamped: the sticker never needs more.
constexpr int kMaxTextureSide = 2048;
}  // namespace

// Each side is forced into 2 to 2048: 0 becomes 2, 480 stays and 4096 becomes 2048.
CrosspSettings::CrosspSettings(std::string serverURL, std::string apiVersion,
                               std::string externalId, int renderTextureWidth,
                               int renderTextureHeight)
    : serverURL_(std::move(serverURL)),
      apiVersion_(std::move(apiVersion)),
      externalId_(std::move(externalId)),
      renderTextureWidth_(std::clamp(renderTextureWidth, 2, kMaxTextureSide)),
      renderTextureHeight_(std::clamp(renderTextureHeight, 2, kMaxTextureSide)) {}

CrosspSettings CrosspSettings::FromSettings() {
  const platform::Settings& s = platform::Settings::Instance();
  CrosspSettings settings(s.GetString("crossp.serverURL"), s.GetString("crossp.apiVersion", "1.0"),
                          s.GetString("crossp.externalId"),
                          s.GetInt("crossp.renderTexture.width", 480),
                          s.GetInt("crossp.renderTexture.height", 360));
  // The default of 64 << 20 is 67108864, which fits an int, so the cast loses nothing.
  settings.SetLimits(s.GetInt("crossp.maxAds", DefaultMaxAds),
                     s.GetInt("crossp.maxHeldBytes", static_cast<int>(DefaultMaxHeldBytes)));
  return settings;
}

// Zero and negative values become 1, so the limits cannot be switched off this way; Crossp relies
// on a positive ad count.
void CrosspSettings::SetLimits(int maxAds, int64_t maxHeldBytes) {
  maxAds_ = std::max(1, maxAds);
  maxHeldBytes_ = std::max<int64_t>(1, maxHeldBytes);
}

platform::RenderTexture* CrosspSettings::RenderTexture() {
  // One object for the run, so players and images that point at it stay valid.
  if (!renderTexture_) renderTexture_ = std::make_unique<platform::RenderTexture>();
  // An existing texture is reused. Otherwise it is created inside the same object, and after a
  // failure the next call tries again.
  if (renderTexture_->Texture()) return renderTexture_.get();
  if (!renderTexture_->Create(renderTextureWidth_, renderTextureHeight_)) return nullptr;
  return renderTexture_.get();
}

}  // namespace farm
