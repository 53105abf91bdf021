/*
 * Lays the sprites of a manifest out as one picture. The grid size comes from the sprite count,
 * then each cell gets a checker, the sprite cropped from its atlas page and shrunk to fit, a pivot
 * cross and centred text. Atlas pages are loaded on first use and kept for the rest of the call.
 * Painting order matters, since later steps draw over earlier ones: the cross has to follow the
 * sprite.
 */
#include "ContactSheet.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "ArtError.h"

namespace farm::art {
namespace fs = std::filesystem;

namespace {

// Lets unique_ptr close the font on every way out, including the throws while cells are drawn.
struct FontCloser {
  void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

Image RenderText(TTF_Font* font, const std::string& text) {
  SDL_Color ink{60, 66, 74, 255};
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), ink);
  if (!rendered) throw ArtError(std::string("cannot render a label: ") + TTF_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (!rgba) throw ArtError(std::string("cannot convert a label: ") + SDL_GetError());
  Image image(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // SDL may pad its rows, so pitch can exceed w * 4 and each row is copied on its own into the
    // tightly packed Image.
    std::memcpy(image.Pixel(0, y), static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

void DrawLabel(Image& sheet, TTF_Font* font, const std::string& text, int centreX, int y,
               int maxWidth) {
  Image label = RenderText(font, text);
  if (label.Width() > maxWidth)
    label = label.Crop(
        {label.Width() - maxWidth, 0, maxWidth, label.Height()});  // keep the file name end
  sheet.BlendOver(label, centreX - label.Width() / 2, y);
}

}  // namespace

Image RenderContactSheet(const Manifest& manifest, const fs::path& assetRoot,
                         const fs::path& fontFile, const ContactSheetOptions& options) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    throw ArtError(std::string("cannot start the font renderer: ") + TTF_GetError());
  }
  std::unique_ptr<TTF_Font, FontCloser> font(
      TTF_OpenFont(fontFile.string().c_str(), options.FontSize));
  if (!font) throw ArtError(fontFile.string() + ": cannot open font: " + TTF_GetError());

  const int cellW = options.Cell + 20;
  const int cellH = options.Cell + options.LabelHeight + 20;
  const int count = static_cast<int>(manifest.Sprites.size());
  // With the default options, 23 sprites give 10 columns and (23 + 9) / 10 = 3 rows, while 4
  // sprites narrow the sheet to 4 columns. The lower limits of 1 avoid a division by zero for an
  // empty manifest, which yields one blank cell.
  const int columns = std::max(1, std::min(options.Columns, count));
  const int rows = std::max(1, (count + columns - 1) / columns);
  Image sheet(columns * cellW, rows * cellH);
  sheet.Fill({0, 0, sheet.Width(), sheet.Height()}, 0xFFFFFFFF);

  std::map<std::string, Image> pages;
  int index = 0;
  for (const auto& [name, entry] : manifest.Sprites) {
    const int left = (index % columns) * cellW;
    const int top = (index / columns) * cellH;
    ++index;
    const int boxX = left + 10;
    const int boxY = top + 10;
    // A light checker shows where the picture is transparent.
    for (int cy = 0; cy < options.Cell; cy += 12) {
      for (int cx = 0; cx < options.Cell; cx += 12) {
        bool dark = ((cx / 12) + (cy / 12)) % 2 == 1;
        // Tiles at the right and bottom are cut short when Cell is not a multiple of 12.
        sheet.Fill({boxX + cx, boxY + cy, std::min(12, options.Cell - cx),
                    std::min(12, options.Cell - cy)},
                   dark ? 0xDDE3E8FF : 0xF4F6F8FF);
      }
    }
    auto page = pages.find(entry.ImagePath);
    if (page == pages.end()) {
      page = pages.emplace(entry.ImagePath, Image::Load(assetRoot / entry.ImagePath)).first;
    }
    Image sprite = page->second.Crop(entry.Area);
    // The 1.0 stops small sprites from being enlarged. With a 180 px cell, 360 x 90 has scale
    // min(1, 0.5, 2) = 0.5 and becomes 180 x 45. The limit of 1 px below keeps very thin sprites
    // from rounding to nothing.
    double scale = std::min({1.0, static_cast<double>(options.Cell) / sprite.Width(),
                             static_cast<double>(options.Cell) / sprite.Height()});
    if (scale < 1.0) {
      sprite = sprite.Resized(std::max(1, static_cast<int>(sprite.Width() * scale + 0.5)),
                              std::max(1, static_cast<int>(sprite.Height() * scale + 0.5)));
    }
    sheet.BlendOver(sprite, boxX + (options.Cell - sprite.Width()) / 2,
                    boxY + (options.Cell - sprite.Height()) / 2);
    // The pivot, as a small red cross.
    int pivotX = boxX + (options.Cell - sprite.Width()) / 2 +
                 static_cast<int>(entry.Pivot[0] * sprite.Width());
    // Pivot[1] counts up from the bottom while rows count down, hence the flip: 0.25 on a 100 px
    // tall sprite lands 75 px below its top.
    int pivotY = boxY + (options.Cell - sprite.Height()) / 2 +
                 static_cast<int>((1.0 - entry.Pivot[1]) * sprite.Height());
    sheet.Fill({pivotX - 5, pivotY - 1, 11, 2}, 0xE03030FF);
    sheet.Fill({pivotX - 1, pivotY - 5, 2, 11}, 0xE03030FF);

    // The name, split after its folder when it is too long for one line, then the size.
    int centreX = left + cellW / 2;
    int lineY = boxY + options.Cell + 3;
    const int lineStep = options.FontSize + 3;
    int textW = 0;
    TTF_SizeUTF8(font.get(), name.c_str(), &textW, nullptr);
    size_t slash = name.rfind('/');
    if (textW > cellW - 4 && slash != std::string::npos) {
      DrawLabel(sheet, font.get(), name.substr(0, slash + 1), centreX, lineY, cellW - 4);
      lineY += lineStep;
      DrawLabel(sheet, font.get(), name.substr(slash + 1), centreX, lineY, cellW - 4);
    } else {
      DrawLabel(sheet, font.get(), name, centreX, lineY, cellW - 4);
    }
    lineY += lineStep;
    DrawLabel(sheet, font.get(),
              std::to_string(entry.Area.W) + " x " + std::to_string(entry.Area.H), centreX, lineY,
              cellW - 4);
  }
  return sheet;
}

}  // namespace farm::art
