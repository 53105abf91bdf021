// Turns a recipe into samples.
#pragma once

#include <string>
#include <vector>

#include "Recipe.h"

namespace farm::sound {

// Values of the sound build's settings file.
struct Settings {
  double sampleRate = 44100.0;
  double peakDb = -1.5;            // normalisation target
  double maxEncodedPeakDb = -1.2;  // highest peak allowed after encoding
  double loopCrossfade = 0.25;     // seconds blended where a whole-loop layer meets itself
  double endFade = 0.01;           // seconds faded at the end of a one-shot
  double silenceDb = -70.0;        // one-shot tails below this (relative to the peak) are cut
  double dcBlockHz = 12.0;
  double maxSeconds = 180.0;
  int oggQuality = 5;
};

Settings ParseSettings(const nlohmann::json& j, const std::string& file);

struct Rendered {
  std::vector<double> samples;  // mono, normalised to the target peak
  double peakDb = 0.0;
  double rmsDb = 0.0;
};

// Throws RecipeError when the recipe renders silence or more than the allowed length.
Rendered Render(const Recipe& recipe, const Settings& settings);

void Measure(const std::vector<double>& samples, double& peakDb, double& rmsDb);

}  // namespace farm::sound
