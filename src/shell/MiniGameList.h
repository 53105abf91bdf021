#pragma once
#include <string>
#include <vector>

#include "shell/SharedTypes.h"

namespace platform {
struct LoadError;
}

namespace farm {

// One mini-game of the list: its folder name and its produce. The rest follows from the folder
// (docs/minigames.md): the game's scene scenes/<game>/<game>.json holds one root object named
// after the folder (carrots -> Carrots) unless the entry names it, and scenes/<game>/character.json
// is its hub character.
struct MiniGameEntry {
  std::string Game;
  ShopItemType Produce = ShopItemType::Carrot;
  std::string Root;

  std::string SceneFile() const { return "scenes/" + Game + "/" + Game + ".json"; }
  std::string CharacterFile() const { return "scenes/" + Game + "/character.json"; }
  std::string StandaloneFile() const { return "scenes/" + Game + "/standalone.json"; }
};

// The game's list of mini-games, a JSON file with comments:
//   {"games": [{"game": "carrots", "produce": "Carrot"}, ...]}
// An entry may also give "root", the root object's name when the folder's does not fit.
class MiniGameList {
 public:
  static constexpr const char* DefaultFile = "scenes/minigames.json";

  // Reads the asset file `path`; on an error returns false and `errors` names the file, the place
  // and the reason (every error of the file, not only the first).
  static bool Read(const std::string& path, std::vector<MiniGameEntry>& entries,
                   std::vector<LoadError>& errors);
  static bool Parse(const std::string& text, const std::string& fileName,
                    std::vector<MiniGameEntry>& entries, std::vector<LoadError>& errors);
  // Keeps only the entries named in `games` (all of them when it is empty), in the list's order;
  // a name the list does not hold is an error.
  static bool Select(std::vector<MiniGameEntry>& entries, const std::vector<std::string>& games,
                     const std::string& what, std::vector<LoadError>& errors);

  // The root object's name that follows from a folder name: "carrots" -> "Carrots".
  static std::string RootName(const std::string& game);
  // A folder name: lower-case letters, digits and '_', starting with a letter.
  static bool ValidGameName(const std::string& game);
};

}  // namespace farm
