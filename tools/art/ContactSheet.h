#pragma once

#include <filesystem>
#include <ostream>

#include "Image.h"
#include "Manifest.h"

namespace farm::art {

struct ContactSheetOptions {
  int Columns = 10;
  int Cell = 180;        // picture area of one cell, square
  int LabelHeight = 50;  // up to three lines of small text under the picture
  int FontSize = 13;
};

// Draws every sprite of the manifest, scaled into a grid cell on a light checker, with its name
// and size under it. Reads the images relative to assetRoot. Throws ArtError.
Image RenderContactSheet(const Manifest& manifest, const std::filesystem::path& assetRoot,
                         const std::filesystem::path& fontFile, const ContactSheetOptions& options);

}  // namespace farm::art
