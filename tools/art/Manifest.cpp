/*
 * Reads and writes the sprite manifest as JSON and groups numbered sprite names into sequences.
 * Load reads a file and hands its text to FromJson, adding the path to the error if that throws.
 * ToJson writes the same keys that FromJson requires, so a change of key or layout has to be made
 * in both. BuildSequences works on names alone and touches no manifest.
 */
#include "Manifest.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ArtError.h"

namespace farm::art {
namespace {

using nlohmann::json;

// Splits "base_12" into base and number; false when the name does not end in _<digits>.
bool SplitNumbered(const std::string& name, std::string& base, long& number) {
  // Only the last underscore counts, so "a/big_mole_12" gives base "a/big_mole" and number 12.
  // With nothing before or after that underscore there is no split.
  size_t underscore = name.rfind('_');
  if (underscore == std::string::npos || underscore == 0 || underscore + 1 >= name.size()) {
    return false;
  }
  std::string digits = name.substr(underscore + 1);
  // Nine digits at most: 999999999 still fits a 32-bit long, so stol cannot overflow.
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
  if (name[underscore - 1] == '/') return false;  // "dir/_01" has no base name
  base = name.substr(0, underscore);
  number = std::stol(digits);
  return true;
}

}  // namespace

std::map<std::string, std::vector<std::string>> BuildSequences(
    const std::vector<std::string>& names) {
  std::map<std::string, std::vector<std::pair<long, std::string>>> sets;
  for (const std::string& name : names) {
    std::string base;
    long number = 0;
    if (SplitNumbered(name, base, number)) sets[base].emplace_back(number, name);
  }
  std::map<std::string, std::vector<std::string>> sequences;
  for (auto& [base, frames] : sets) {
    // Sorting by number, not text, puts x_2 before x_10. It also brings equal numbers side by
    // side, so comparing neighbours finds every duplicate. A base with a single frame still forms
    // a sequence.
    std::sort(frames.begin(), frames.end());
    for (size_t i = 1; i < frames.size(); ++i) {
      if (frames[i].first == frames[i - 1].first) {
        throw ArtError("sprites " + frames[i - 1].second + " and " + frames[i].second +
                       " carry the same frame number");
      }
    }
    auto& list = sequences[base];
    for (auto& frame : frames) list.push_back(frame.second);
  }
  return sequences;
}

std::string Manifest::ToJson() const {
  json sprites = json::object();
  for (const auto& [name, entry] : Sprites) {
    // nlohmann turns a braced list of pairs led by strings into an object; rect and pivot start
    // with a number and so become arrays.
    sprites[name] = {{"image", entry.ImagePath},
                     {"rect", {entry.Area.X, entry.Area.Y, entry.Area.W, entry.Area.H}},
                     {"pivot", {entry.Pivot[0], entry.Pivot[1]}}};
  }
  json sequences = json::object();
  for (const auto& [name, frames] : Sequences) sequences[name] = frames;
  json root = {{"ppu", Ppu}, {"sprites", sprites}, {"sequences", sequences}};
  return root.dump(1) + "\n";
}

Manifest Manifest::FromJson(const std::string& text) {
  Manifest manifest;
  // Broken syntax, missing keys and wrong types surface as json exceptions from parse, at and get,
  // and leave here as ArtError.
  try {
    json root = json::parse(text);
    manifest.Ppu = root.at("ppu").get<int>();
    for (const auto& [name, value] : root.at("sprites").items()) {
      SpriteEntry entry;
      entry.ImagePath = value.at("image").get<std::string>();
      const auto& rect = value.at("rect");
      if (rect.size() != 4) throw ArtError("sprite " + name + ": rect needs 4 numbers");
      entry.Area = {rect[0].get<int>(), rect[1].get<int>(), rect[2].get<int>(), rect[3].get<int>()};
      const auto& pivot = value.at("pivot");
      if (pivot.size() != 2) throw ArtError("sprite " + name + ": pivot needs 2 numbers");
      entry.Pivot = {pivot[0].get<double>(), pivot[1].get<double>()};
      manifest.Sprites[name] = entry;
    }
    for (const auto& [name, value] : root.at("sequences").items()) {
      manifest.Sequences[name] = value.get<std::vector<std::string>>();
    }
  } catch (const json::exception& e) {
    throw ArtError(std::string("bad sprite manifest: ") + e.what());
  }
  return manifest;
}

Manifest Manifest::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ArtError(path.string() + ": cannot read");
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return FromJson(text.str());
  } catch (const ArtError& e) {
    throw ArtError(path.string() + ": " + e.what());
  }
}

}  // namespace farm::art
