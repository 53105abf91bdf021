// farm_sound_tool: renders one recipe to WAV and, with --ogg, encodes it with oggenc, making sure
// the encoded peak stays within the settings' limit.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "Audio.h"
#include "Recipe.h"
#include "Render.h"

namespace {

using namespace farm::sound;

struct Args {
  std::string settings, presets, name, wav, ogg, oggenc, recipe;
};

void Usage() {
  std::cerr << "usage: farm_sound_tool --settings FILE --presets FILE --name Folder/Name\n"
               "                       --wav OUT.wav [--oggenc PATH --ogg OUT.ogg] RECIPE.json\n";
}

// Options may come in any order, and a repeated one keeps its last value. A second recipe path or
// an unknown option fails the parse.
bool ParseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    // Consumes the next argument whatever it looks like, advancing i so the loop does not read it
    // again.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    bool ok = true;
    if (k == "--settings") {
      ok = value(a.settings);
    } else if (k == "--presets") {
      ok = value(a.presets);
    } else if (k == "--name") {
      ok = value(a.name);
    } else if (k == "--wav") {
      ok = value(a.wav);
    } else if (k == "--ogg") {
      ok = value(a.ogg);
    } else if (k == "--oggenc") {
      ok = value(a.oggenc);
    } else if (!k.empty() && k[0] != '-' && a.recipe.empty()) {
      a.recipe = k;
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  // The two Ogg options must be given together or both left out.
  return !a.settings.empty() && !a.presets.empty() && !a.name.empty() && !a.wav.empty() &&
         !a.recipe.empty() && a.ogg.empty() == a.oggenc.empty();
}

// FNV-1a, so each sound's default seed follows from its name.
uint64_t NameSeed(const std::string& s) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

double DecodedPeakDb(const std::string& path) {
  const Decoded d = DecodeOgg(path);
  float peak = 0.0f;
  for (float v : d.samples) peak = std::max(peak, std::abs(v));
  return GainToDb(peak);
}

// Loads settings and presets before parsing the recipe, which needs the presets and a seed from
// the name. The WAV is written first because the encoder reads it from disk.
int Run(const Args& a) {
  const Settings settings = ParseSettings(ReadJsonFile(a.settings), a.settings);
  const nlohmann::json presets = ReadJsonFile(a.presets);
  if (!presets.is_object()) throw RecipeError(a.presets, "", "must be a JSON object of presets");
  const Recipe recipe = ParseRecipe(ReadJsonFile(a.recipe), presets, a.recipe, NameSeed(a.name));
  const Rendered r = Render(recipe, settings);
  const int rate = static_cast<int>(settings.sampleRate);
  const double seconds = static_cast<double>(r.samples.size()) / settings.sampleRate;

  // Total gain over all attempts. Each rewrite starts from the untouched samples, so rounding does
  // not build up, and the WAV ends at the same reduced level as the Ogg.
  double gain = 1.0;
  WriteWav(a.wav, r.samples, rate, gain);
  double encodedPeak = r.peakDb;
  if (!a.ogg.empty()) {
    // Lossy coding can overshoot the peak a little; lower the level until it fits.
    const std::string tmp = a.ogg + ".tmp";
    // At most five encodes with four reductions between them.
    for (int attempt = 0;; ++attempt) {
      EncodeOgg(a.oggenc, a.wav, tmp, settings.oggQuality);
      encodedPeak = DecodedPeakDb(tmp);
      if (encodedPeak <= settings.maxEncodedPeakDb) break;
      if (attempt == 4) {
        std::filesystem::remove(tmp);
        throw std::runtime_error(a.name + ": encoded peak " + std::to_string(encodedPeak) +
                                 " dBFS stays above the limit");
      }
      // Lowers by the overshoot plus 0.1 dB of margin: a limit of -1.2 and a measured -0.9 give
      // -0.4 dB.
      gain *= DbToGain(settings.maxEncodedPeakDb - encodedPeak - 0.1);
      WriteWav(a.wav, r.samples, rate, gain);
    }
    // The final name is only written once the peak fits, so a failed run does not leave an overly
    // loud file there.
    std::filesystem::rename(tmp, a.ogg);
  }
  std::printf("sound %-34s %6.2f s  peak %6.2f dBFS  rms %6.2f dBFS%s\n", a.name.c_str(), seconds,
              encodedPeak, r.rmsDb + GainToDb(gain), recipe.loop ? "  loop" : "");
  return 0;
}

}  // namespace

// Exits with 2 for bad arguments, 1 for a failure while running and 0 on success.
int main(int argc, char** argv) {
  Args a;
  if (!ParseArgs(argc, argv, a)) {
    Usage();
    return 2;
  }
  try {
    return Run(a);
  } catch (const RecipeError& e) {
    std::cerr << "error: bad recipe: " << e.what() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "error: " << a.recipe << ": " << e.what() << "\n";
  }
  return 1;
}
