// Renders the developer contact sheet of every sprite in the manifest.
#include <iostream>
#include <string>

#include "ContactSheet.h"

int main(int argc, char** argv) {
  std::string assets;
  std::string font;
  std::string out;
  // Arguments are taken in pairs: an unknown flag is skipped together with its value, and a
  // repeated flag keeps the last value.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--assets") {
      assets = argv[i + 1];
    } else if (arg == "--font") {
      font = argv[i + 1];
    } else if (arg == "--out") {
      out = argv[i + 1];
    }
  }
  // The program name plus complete pairs makes argc odd, so an even argc means a flag without its
  // value.
  if (assets.empty() || font.empty() || out.empty() || argc % 2 == 0) {
    std::cerr << "usage: farm_render_sheet --assets ASSET_DIR --font TTF --out PNG\n";
    return 2;
  }
  try {
    auto manifest = farm::art::Manifest::Load(std::filesystem::path(assets) / "sprites.json");
    std::cout << "[art] contact sheet of " << manifest.Sprites.size() << " sprites\n";
    auto sheet = farm::art::RenderContactSheet(manifest, assets, font, {});
    sheet.Save(out);
    std::cout << "[art] wrote " << out << " (" << sheet.Width() << "x" << sheet.Height() << ")\n";
  } catch (const std::exception& e) {
    // Failures while loading, drawing or saving exit with 1, which keeps them apart from the 2 for
    // bad usage.
    std::cerr << "farm_render_sheet: error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
