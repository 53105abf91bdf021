// Packs the rasterised sprites into atlas pages and writes the sprite manifest.
#include <cstdlib>
#include <iostream>
#include <string>

#include "ArtError.h"
#include "AtlasBuilder.h"

namespace {

int Usage() {
  std::cerr << "usage: farm_pack_atlas --list FILE --out ASSET_DIR [--page-size N] [--padding N]"
               " [--ppu N]\n";
  return 2;
}

// Leading digits alone are not enough: for "64px" std::stoi reads 2 of 4 characters, so the length
// check refuses it. The target may already be overwritten by then, which is harmless because main
// stops with the usage text.
bool ParseInt(const std::string& text, int& value) {
  try {
    size_t used = 0;
    value = std::stoi(text, &used);
    return used == text.size();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string list;
  std::string out;
  farm::art::AtlasOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Each option takes a value, so a trailing argument without one is refused before its name is
    // looked at.
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--list") {
      list = value;
    } else if (arg == "--out") {
      out = value;
    } else if (arg == "--page-size" && ParseInt(value, options.PageSize)) {
    } else if (arg == "--padding" && ParseInt(value, options.Padding)) {
    } else if (arg == "--ppu" && ParseInt(value, options.Ppu)) {
    } else {
      // Reached by an unknown option and also by a known numeric one whose value failed to parse.
      return Usage();
    }
  }
  if (list.empty() || out.empty()) return Usage();
  try {
    farm::art::BuildAtlas(farm::art::ReadSourceList(list), options, out, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "farm_pack_atlas: error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
