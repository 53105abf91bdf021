#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace farm::art {

// What the pipeline needs to know about an SVG source, read from its text.
struct SvgInfo {
  double Width = 0;
  double Height = 0;
  // Normalised, origin bottom-left; empty when the file sets none.
  std::optional<std::array<double, 2>> Pivot;
};

// Parses the root element and checks the source against the pipeline's rules
// (px size on the root, no text, no rasters, no outside references).
// Throws ArtError naming `sourceName` on any fault.
SvgInfo ParseSvgInfo(std::string_view text, const std::string& sourceName);

// Reads and parses a file.
SvgInfo ReadSvgInfo(const std::filesystem::path& path);

// Parses "px py" (space or comma separated). Empty result when malformed.
std::optional<std::array<double, 2>> ParsePivot(std::string_view value);

}  // namespace farm::art
