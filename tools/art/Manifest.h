#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MaxRectsPacker.h"

namespace farm::art {

struct SpriteEntry {
  std::string ImagePath;                  // relative to the asset root, "art/atlas_0.png"
  Rect Area;                              // pixels of the image, top-left origin
  std::array<double, 2> Pivot{0.5, 0.5};  // normalised, origin bottom-left
};

// The sprite manifest, sprites.json.
struct Manifest {
  int Ppu = 540;
  std::map<std::string, SpriteEntry> Sprites;
  std::map<std::string, std::vector<std::string>> Sequences;

  std::string ToJson() const;
  static Manifest FromJson(const std::string& text);  // throws ArtError
  static Manifest Load(const std::filesystem::path& path);
};

// Groups numbered names ("a/mole_01", "a/mole_02") into sequences ("a/mole") ordered by number.
// Throws ArtError when two names of one set carry the same number ("x_1" and "x_01").
std::map<std::string, std::vector<std::string>> BuildSequences(
    const std::vector<std::string>& names);

}  // namespace farm::art
