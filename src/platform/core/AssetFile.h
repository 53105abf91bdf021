#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The runtime asset tree. Every asset is read through SDL's file API so it can live in a package.
void SetAssetRoot(std::string root);
const std::string& AssetRoot();
std::string AssetPath(std::string_view relativePath);
std::optional<std::string> ReadAssetFile(std::string_view relativePath);
bool AssetExists(std::string_view relativePath);

// Any file through SDL's file API (scene files given with --scene, scripts).
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace platform
