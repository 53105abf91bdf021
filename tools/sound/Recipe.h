// Recipes: the JSON description of one sound, read into a tree of layers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Dsp.h"

namespace farm::sound {

// A fault in a recipe or settings file: the file, the field (a JSON pointer) and the reason.
class RecipeError : public std::runtime_error {
 public:
  RecipeError(const std::string& file, const std::string& field, const std::string& reason)
      : std::runtime_error(file + ": " + (field.empty() ? "/" : field) + ": " + reason),
        File(file),
        Field(field) {}
  std::string File;
  std::string Field;
};

struct Repeat {
  int count = 1;
  double every = 0.0;
  double gainStep = 0.0;   // dB added per repeat
  double pitchStep = 0.0;  // semitones added per repeat
};

struct Scatter {
  int count = 0;
  double over = 0.0;
  double pitchLo = 0.0, pitchHi = 0.0;
  double gainLo = 0.0, gainHi = 0.0;
};

struct ChordMember {
  bool absolute = false;  // freq replaces the layer's pitch; otherwise semitones shift it
  double freq = 0.0;
  double semitones = 0.0;
};

struct Partial {
  double ratio = 1.0;
  double amp = 1.0;
  double decay = 0.0;  // seconds to -60 dB; 0 keeps the layer's envelope only
};

// A layer (one voice event) or a group of layers; both can be repeated and filtered.
struct Node {
  std::string where;  // JSON pointer of the node, for messages
  bool group = false;
  double at = 0.0;
  double gainDb = 0.0;
  Curve amp;  // linear gain over time; empty means 1
  double transpose = 0.0;
  double drive = 0.0;
  uint64_t seed = 0;
  Repeat repeat;
  Scatter scatter;
  std::vector<FilterParams> filters;
  std::vector<EffectParams> effects;
  std::vector<Node> children;

  Wave wave = Wave::Sine;
  Curve freq{220.0};
  double pulseWidth = 0.5;
  std::vector<Partial> partials;
  std::vector<ChordMember> chord;
  double strum = 0.0;
  int unison = 1;
  double unisonCents = 0.0;
  Envelope env;
  double dur = 0.0;
  bool span = false;  // lasts the whole loop
  Modulation vibrato;
  Modulation tremolo;
  double pluckDecay = 1.5;
  double pluckBrightness = 0.6;
};

struct Recipe {
  std::string file;
  bool loop = false;
  double length = 0.0;  // seconds; 0 means as long as the layers
  bool hasPeak = false;
  double peakDb = 0.0;
  Node root;
};

// Reads a recipe. `presets` maps preset names to node objects that a node can "use".
Recipe ParseRecipe(const nlohmann::json& recipe, const nlohmann::json& presets,
                   const std::string& file, uint64_t seed);

// Parses JSON text with comments, reporting syntax errors as RecipeError for `file`.
nlohmann::json ParseJsonText(const std::string& text, const std::string& file);
nlohmann::json ReadJsonFile(const std::string& path);

}  // namespace farm::sound
