// Compares screenshots pair by pair and prints how far they differ:
//
//   farm_image_diff [--tolerance N] [--max-share PERCENT] [--diff-dir DIR] A.png B.png [A B ...]
//
// A pixel is off when any of its channels differs by more than N/255 (default 8). A pair passes
// when at most PERCENT % of its pixels are off (default 1). With --diff-dir, each pair also gets
// <name of A>-diff.png there: off pixels in red over a faded copy of A.
// Exit status: 0 every pair passes, 1 some pair does not, 2 a usage error or an unreadable image.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The paths stay in one flat list in command-line order, so a pair is `files[i]` and `files[i +
// 1]` with `i` even. An empty `diffDir` means that no difference pictures are made.
struct Options {
  int tolerance = 8;
  double maxShare = 1.0;
  std::string diffDir;
  std::vector<std::string> files;
};

// Two identical images leave `largest` at 0 and its position at (0, 0), so the position means
// something only when `largest` is above 0.
struct Result {
  int width = 0, height = 0;
  long off = 0;
  int largest = 0, largestX = 0, largestY = 0;
  double meanDifference = 0;
};

// Hands back the exit status for a usage error, so `main` can print the reason and leave in one
// `return`.
int Usage(const char* why) {
  std::fprintf(stderr,
               "farm_image_diff: %s\nusage: farm_image_diff [--tolerance N] [--max-share PERCENT] "
               "[--diff-dir DIR] A.png B.png [A B ...]\n",
               why);
  return 2;
}

// The caller owns the surface returned and must free it. Null means that the reason has already
// been printed. RGBA32 fixes the byte order in memory as R, G, B, A on any machine, which lets
// `Compare` address channel c of pixel x as `4 * x + c`.
SDL_Surface* LoadRgba(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    std::fprintf(stderr, "farm_image_diff: cannot read %s: %s\n", path.c_str(), IMG_GetError());
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba)
    std::fprintf(stderr, "farm_image_diff: cannot convert %s: %s\n", path.c_str(), SDL_GetError());
  return rgba;
}

// Walks both images by the size of `a`, so `b`, and `diff` when given, must be at least that
// large; `main` checks or arranges this beforehand. A null `diff` skips the drawing and leaves the
// figures unchanged.
Result Compare(const SDL_Surface* a, const SDL_Surface* b, int tolerance, SDL_Surface* diff) {
  Result r;
  r.width = a->w;
  r.height = a->h;
  double sum = 0;
  for (int y = 0; y < a->h; ++y) {
    // Rows are found by pitch, not by 4 * width, because SDL may pad the end of a row.
    auto* pa = static_cast<const Uint8*>(a->pixels) + static_cast<size_t>(y) * a->pitch;
    auto* pb = static_cast<const Uint8*>(b->pixels) + static_cast<size_t>(y) * b->pitch;
    Uint8* pd =
        diff ? static_cast<Uint8*>(diff->pixels) + static_cast<size_t>(y) * diff->pitch : nullptr;
    for (int x = 0; x < a->w; ++x) {
      int worst = 0;
      // A pixel's difference is that of its worst colour channel; alpha takes no part. For (100,
      // 50, 50) against (103, 40, 50) it is 10, which is off at the default tolerance of 8.
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(pa[4 * x + c] - pb[4 * x + c]));
      sum += worst;
      // The strict comparison keeps the first pixel, in row order, among those that share the
      // largest difference.
      if (worst > r.largest) {
        r.largest = worst;
        r.largestX = x;
        r.largestY = y;
      }
      const bool off = worst > tolerance;
      if (off) ++r.off;
      if (pd) {
        // Fading squeezes 0..255 into 128..191, so a channel of 200 becomes 178. No faded pixel
        // can then be mistaken for the pure red of an off pixel.
        for (int c = 0; c < 3; ++c) pd[4 * x + c] = static_cast<Uint8>(128 + pa[4 * x + c] / 4);
        if (off) {
          pd[4 * x] = 255;
          pd[4 * x + 1] = pd[4 * x + 2] = 0;
        }
        pd[4 * x + 3] = 255;
      }
    }
  }
  r.meanDifference = sum / (static_cast<double>(a->w) * a->h);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves `i` past it, so the loop doesn't read a value as a file
    // name. Null means that the option came last.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--tolerance") {
      const char* v = value();
      char* end = nullptr;
      long n = v ? std::strtol(v, &end, 10) : -1;
      // `!v` has to come first: without a value `end` is still null and must not be read. `*end`
      // turns down trailing text such as "8px".
      if (!v || *end || n < 0 || n > 255) return Usage("--tolerance needs 0..255");
      o.tolerance = static_cast<int>(n);
    } else if (a == "--max-share") {
      const char* v = value();
      char* end = nullptr;
      double d = v ? std::strtod(v, &end) : -1;
      // Written as a negated range so that NaN, for which both comparisons are false, is refused
      // too.
      if (!v || *end || !(d >= 0 && d <= 100)) return Usage("--max-share needs a percentage");
      o.maxShare = d;
    } else if (a == "--diff-dir") {
      const char* v = value();
      if (!v) return Usage("--diff-dir needs a folder");
      o.diffDir = v;
    } else if (a.rfind("--", 0) == 0) {
      return Usage(("unknown option " + a).c_str());
    } else {
      o.files.push_back(a);
    }
  }
  if (o.files.empty() || o.files.size() % 2 != 0) return Usage("give images in pairs");
  if (!o.diffDir.empty()) std::filesystem::create_directories(o.diffDir);

  int status = 0;
  for (size_t i = 0; i < o.files.size(); i += 2) {
    const std::string &pathA = o.files[i], &pathB = o.files[i + 1];
    SDL_Surface* a = LoadRgba(pathA);
    // The second image is tried only when the first could be read, so below only `a` can need
    // freeing.
    SDL_Surface* b = a ? LoadRgba(pathB) : nullptr;
    if (!a || !b) {
      if (a) SDL_FreeSurface(a);
      return 2;
    }
    // A size mismatch ends the run with status 2 and leaves later pairs uncompared, unlike a
    // failed comparison, which lets them go on.
    if (a->w != b->w || a->h != b->h) {
      std::fprintf(stderr, "farm_image_diff: %s is %dx%d but %s is %dx%d\n", pathA.c_str(), a->w,
                   a->h, pathB.c_str(), b->w, b->h);
      SDL_FreeSurface(a);
      SDL_FreeSurface(b);
      return 2;
    }
    SDL_Surface* diff = o.diffDir.empty() ? nullptr
                                          : SDL_CreateRGBSurfaceWithFormat(0, a->w, a->h, 32,
                                                                           SDL_PIXELFORMAT_RGBA32);
    Result r = Compare(a, b, o.tolerance, diff);
    // In percent, like `maxShare`. At 960 x 540 there are 518400 pixels, so 5184 off give exactly
    // 1.0, which still passes by default.
    const double share =
        100.0 * static_cast<double>(r.off) / (static_cast<double>(r.width) * r.height);
    const bool pass = share <= o.maxShare;
    std::printf(
        "%s %s vs %s: %dx%d, %ld pixels (%.3f %%) off by more than %d/255 (at most %.2f %% "
        "allowed); mean difference %.3f/255, largest %d/255 at (%d, %d)\n",
        pass ? "PASS" : "FAIL", pathA.c_str(), pathB.c_str(), r.width, r.height, r.off, share,
        o.tolerance, o.maxShare, r.meanDifference, r.largest, r.largestX, r.largestY);
    if (diff) {
      std::string out = (std::filesystem::path(o.diffDir) /
                         (std::filesystem::path(pathA).stem().string() + "-diff.png"))
                            .string();
      // A picture that can't be written is reported but doesn't change the exit status, which
      // depends on the comparison.
      if (IMG_SavePNG(diff, out.c_str()) != 0) {
        std::fprintf(stderr, "farm_image_diff: cannot write %s: %s\n", out.c_str(), IMG_GetError());
      }
      SDL_FreeSurface(diff);
    }
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    if (!pass) status = 1;
  }
  return status;
}
