#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The runtime asset tree. Every asset is read through SDL's file API so it can live in a package.
void SetAssetRoot(std::string root);
const std::string& AssetRoot();
std::string AssetPath(std::string_view relativePath);
// On failure `error`, when given, says why ("it is a folder, not a file", "no such file", ...).
std::optional<std::string> ReadAssetFile(std::string_view relativePath,
                                         std::string* error = nullptr);
bool AssetExists(std::string_view relativePath);

// Any file through SDL's file API (scene files given with --scene, scripts).
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error = nullptr);

}  // namespace platform
