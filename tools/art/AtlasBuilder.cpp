/*
 * Packs sprite pictures into atlas pages and writes sprites.json, which tells where each sprite
 * lies. ReadSourceList parses the tab-separated list, and BuildAtlas sorts it, measures every
 * picture, then packs and saves folder by folder. Vectors running parallel to the sorted sources
 * carry size, pivot, file and area from one stage to the next. The manifest is written last, so a
 * new one names only images already on disk.
 */
#include "AtlasBuilder.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>

#include "ArtError.h"
#include "Image.h"
#include "SvgInfo.h"

namespace farm::art {
namespace fs = std::filesystem;

namespace {

// "carrots/big field" -> "carrots_big_field"
std::string FlatName(const std::string& name) {
  std::string flat;
  for (char c : name) {
    // Explicit ranges keep the result independent of the locale. Each byte of a multi-byte UTF-8
    // character turns into an underscore of its own.
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    flat += plain ? c : '_';
  }
  return flat;
}

// "carrots/big field" -> "big_carrots_big_field.qoi"
std::string OwnImageName(const std::string& spriteName) {
  return "big_" + FlatName(spriteName) + ".qoi";
}

// Writes beside the target and renames, so a reader finds either the old file or the complete new
// one.
void WriteFileAtomically(const fs::path& path, const std::string& text) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    // Buffered text may fail to reach the disk only at the flush, for example when the disk is
    // full, so the flush is checked too.
    if (!out || !(out << text) || !out.flush()) throw ArtError(tmp.string() + ": cannot write");
  }
  // The block above has closed the stream by now; some platforms refuse to rename an open file.
  fs::rename(tmp, path);
}

void SaveImageAtomically(const Image& image, const fs::path& path) {
  fs::path tmp = path;
  tmp += ".tmp";
  image.SaveQoi(tmp);
  fs::rename(tmp, path);
}

// "carrots/mole_01" -> "carrots"; a name without a folder has none.
std::string FolderOf(const std::string& spriteName) {
  // Only the first slash counts: "carrots/big/mole" belongs to "carrots", so nested folders share
  // pages with their top folder.
  size_t slash = spriteName.find('/');
  return slash == std::string::npos ? std::string() : spriteName.substr(0, slash);
}

}  // namespace

std::vector<SpriteSource> ReadSourceList(const fs::path& listFile) {
  std::ifstream in(listFile);
  if (!in) throw ArtError(listFile.string() + ": cannot read the sprite list");
  std::vector<SpriteSource> sources;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so the number in an error message matches the line
    // in an editor.
    ++lineNumber;
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    // A tab at the very end of a line adds no field: a name and an SVG followed by a tab give two
    // fields and are refused.
    if (fields.size() != 3 || fields[0].empty()) {
      throw ArtError(listFile.string() + ":" + std::to_string(lineNumber) +
                     ": expected name, SVG and PNG separated by tabs");
    }
    sources.push_back({fields[0], fields[1], fields[2]});
  }
  return sources;
}

// Takes the sources by value because it reorders them. Duplicate names and unreadable measurements
// surface before the first image is written; a picture that changes size during the run is noticed
// only while packing.
Manifest BuildAtlas(std::vector<SpriteSource> sources, const AtlasOptions& options,
                    const fs::path& assetRoot, std::ostream& log) {
  // Padding on both sides must leave at least one pixel: with a padding of 4, a page size of 8 is
  // refused and 9 passes.
  if (options.PageSize <= 2 * options.Padding || options.Padding < 0) {
    throw ArtError("page size too small for the padding");
  }
  // Puts equal names next to each other, so comparing neighbours finds every duplicate, and makes
  // the order of the list file irrelevant from here on.
  std::sort(sources.begin(), sources.end(),
            [](const SpriteSource& a, const SpriteSource& b) { return a.Name < b.Name; });
  for (size_t i = 1; i < sources.size(); ++i) {
    if (sources[i].Name == sources[i - 1].Name) {
      throw ArtError("two sources for sprite " + sources[i].Name + ": " +
                     sources[i - 1].Svg.string() + " and " + sources[i].Svg.string());
    }
  }

  log << "[art] checking " << sources.size() << " sprites\n";
  Manifest manifest;
  manifest.Ppu = options.Ppu;
  // These vectors are indexed like the sorted sources, so sources must not be reordered or
  // shortened after this point.
  std::vector<Size> sizes;
  std::vector<std::array<double, 2>> pivots;
  std::vector<std::string> names;
  for (const SpriteSource& source : sources) {
    SvgInfo info = ReadSvgInfo(source.Svg);
    // A picture without a pivot gets its centre. A pivot outside 0 to 1 is only logged and goes
    // into the manifest unchanged.
    std::array<double, 2> pivot = info.Pivot.value_or(std::array<double, 2>{0.5, 0.5});
    if (pivot[0] < 0 || pivot[0] > 1 || pivot[1] < 0 || pivot[1] > 1) {
      log << "[art] note: " << source.Svg.string() << ": pivot " << pivot[0] << " " << pivot[1]
          << " lies outside the picture\n";
    }
    Size size = ReadPngSize(source.Png);
    sizes.push_back(size);
    pivots.push_back(pivot);
    names.push_back(source.Name);
  }
  manifest.Sequences = BuildSequences(names);

  // Each folder ("title", "hub", ...) gets pages of its own, so a screen decodes only the pages
  // of the folders it draws from. Sources are sorted by name, so a folder is one run of them.
  const fs::path imageDir = assetRoot / options.ImageDir;
  fs::create_directories(imageDir);
  // Names of the images saved in this run; the cleanup at the end deletes matching files that are
  // not in it.
  std::set<std::string> written;
  std::vector<std::string> fileOf(sources.size());
  std::vector<Rect> areaOf(sources.size());
  int pageCount = 0;
  // Handles one run of equal folders per pass as the half-open range first to last. Entry k of a
  // group is source first + k: in a group starting at 5, placement 2 belongs to source 7.
  for (size_t first = 0; first < sources.size();) {
    const std::string group = FolderOf(sources[first].Name);
    size_t last = first;
    while (last < sources.size() && FolderOf(sources[last].Name) == group) ++last;
    std::vector<Size> groupSizes(sizes.begin() + first, sizes.begin() + last);
    PackLayout layout = PackSprites(groupSizes, options.PageSize, options.Padding);
    const std::string stem = "atlas_" + (group.empty() ? std::string("misc") : FlatName(group));
    for (size_t page = 0; page < layout.Pages.size(); ++page) {
      const auto& pageSize = layout.Pages[page];
      Image image(pageSize.W, pageSize.H);
      long long used = 0;
      int count = 0;
      std::string fileName = stem + "_" + std::to_string(page) + ".qoi";
      for (size_t k = 0; k < groupSizes.size(); ++k) {
        const Placement& placement = layout.Placements[k];
        if (placement.Page != static_cast<int>(page)) continue;
        const size_t i = first + k;
        Image sprite = Image::Load(sources[i].Png);
        // The layout was computed from the sizes measured earlier, so a picture that has grown
        // since would be drawn over its neighbours.
        if (sprite.Width() != sizes[i].W || sprite.Height() != sizes[i].H) {
          throw ArtError(sources[i].Png.string() + ": changed while packing");
        }
        image.BlitExtruded(sprite, placement.Area.X, placement.Area.Y, options.Padding);
        // Widened before the multiplication, so the product is not computed in int.
        used += static_cast<long long>(sizes[i].W) * sizes[i].H;
        ++count;
        fileOf[i] = fileName;
        areaOf[i] = placement.Area;
      }
      SaveImageAtomically(image, imageDir / fileName);
      written.insert(fileName);
      ++pageCount;
      // Sprite area without padding against page area: two 50x50 sprites on a 100x100 page give
      // 5000 of 10000, logged as 50%.
      double fill = 100.0 * used / (static_cast<double>(pageSize.W) * pageSize.H);
      log << "[art] " << options.ImageDir << "/" << fileName << ": " << pageSize.W << "x"
          << pageSize.H << ", " << count << " sprites, " << std::fixed << std::setprecision(0)
          << fill << "% used\n";
      log.unsetf(std::ios::fixed);
    }
    for (size_t k = 0; k < groupSizes.size(); ++k) {
      const size_t i = first + k;
      const Placement& placement = layout.Placements[k];
      // A negative page marks a sprite that the packer could not fit on any page. It is saved as
      // an image of its own but listed in the manifest like the others.
      if (placement.Page >= 0) continue;
      fileOf[i] = OwnImageName(sources[i].Name);
      areaOf[i] = placement.Area;
      SaveImageAtomically(Image::Load(sources[i].Png), imageDir / fileOf[i]);
      written.insert(fileOf[i]);
      log << "[art] " << options.ImageDir << "/" << fileOf[i] << ": " << sources[i].Name << " ("
          << sizes[i].W << "x" << sizes[i].H << ") is too large for a page\n";
    }
    first = last;
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    // The path is relative to the asset root and joined with a forward slash on every platform.
    manifest.Sprites[sources[i].Name] = {options.ImageDir + "/" + fileOf[i], areaOf[i], pivots[i]};
  }
  // Pages from earlier runs would otherwise linger in the runtime tree.
  for (const auto& entry : fs::directory_iterator(imageDir)) {
    std::string fileName = entry.path().filename().string();
    const auto extension = entry.path().extension();
    // Both the extension and the prefix must match, so other files kept in the image folder
    // survive the cleanup.
    bool ours = (extension == ".qoi" || extension == ".png") &&
                (fileName.starts_with("atlas_") || fileName.starts_with("big_"));
    if (entry.is_regular_file() && ours && !written.contains(fileName)) {
      fs::remove(entry.path());
      log << "[art] removed stale " << options.ImageDir << "/" << fileName << "\n";
    }
  }

  WriteFileAtomically(assetRoot / "sprites.json", manifest.ToJson());
  log << "[art] sprites.json: " << manifest.Sprites.size() << " sprites, "
      << manifest.Sequences.size() << " sequences, " << pageCount << " pages\n";
  return manifest;
}

}  // namespace farm::art
