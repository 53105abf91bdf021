#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Manifest.h"

namespace farm::art {

// One sprite: its name, its SVG source (for the pivot and the checks) and its rasterised PNG.
struct SpriteSource {
  std::string Name;
  std::filesystem::path Svg;
  std::filesystem::path Png;
};

struct AtlasOptions {
  int PageSize = 2048;
  int Padding = 2;
  int Ppu = 540;
  std::string ImageDir = "art";  // under the asset root
};

// Reads a list of sprites, one a line: name, SVG path and PNG path separated by tabs.
std::vector<SpriteSource> ReadSourceList(const std::filesystem::path& listFile);

// Packs every sprite into atlas pages under assetRoot/ImageDir, writes assetRoot/sprites.json
// and removes page images left from earlier runs. Prints progress to `log`. Throws ArtError.
Manifest BuildAtlas(std::vector<SpriteSource> sources, const AtlasOptions& options,
                    const std::filesystem::path& assetRoot, std::ostream& log);

}  // namespace farm::art
