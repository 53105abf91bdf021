/*
 * Turns the JSON list of mini-games into checked entries and narrows it to a chosen few. Read
 * loads the text and passes it to Parse, which collects errors with their place in the document
 * and goes on to the next entry after a bad one. Entries are gathered in a local list and handed
 * over only when the whole text passed, so a failed call leaves the caller's entries as they were.
 * Select works on that result afterwards and has the same all-or-nothing rule.
 */
#include "shell/MiniGameList.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/AssetFile.h"
#include "platform/core/Reflection.h"
#include "platform/core/Schema.h"

namespace farm {

namespace {

using nlohmann::json;

// The produce values: the ShopItemType range a mini-game's entry may name.
constexpr int kFirstProduce = static_cast<int>(ShopItemType::Carrot);
// The loops below walk the numeric values from Carrot to Wool, so each value in between counts as
// a produce; an enumerator added inside this range becomes valid in the list.
constexpr int kLastProduce = static_cast<int>(ShopItemType::Wool);

std::string ProduceNames() {
  std::string out;
  for (int v = kFirstProduce; v <= kLastProduce; ++v) {
    out += (out.empty() ? "" : ", ") + EnumName(static_cast<ShopItemType>(v));
  }
  return out;
}

// Leaves `out` untouched when no name matches. The comparison is exact, so "carrot" does not match
// "Carrot".
bool ProduceFromName(const std::string& name, ShopItemType& out) {
  for (int v = kFirstProduce; v <= kLastProduce; ++v) {
    auto type = static_cast<ShopItemType>(v);
    if (EnumName(type) == name) {
      out = type;
      return true;
    }
  }
  return false;
}

bool ValidObjectName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('#') == std::string::npos;
}

}  // namespace

bool MiniGameList::ValidGameName(const std::string& game) {
  // The empty test must come before game[0] is read as a character. A digit or '_' is refused in
  // first place though the loop allows both later.
  if (game.empty() || game.size() > 64 || !std::islower(static_cast<unsigned char>(game[0]))) {
    return false;
  }
  for (char c : game) {
    // The character functions of cctype are undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    auto u = static_cast<unsigned char>(c);
    if (!std::islower(u) && !std::isdigit(u) && c != '_') return false;
  }
  return true;
}

std::string MiniGameList::RootName(const std::string& game) {
  std::string root = game;
  if (!root.empty()) root[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
  return root;
}

bool MiniGameList::Read(const std::string& path, std::vector<MiniGameEntry>& entries,
                        std::vector<LoadError>& errors) {
  std::string why;
  auto text = ReadAssetFile(path, &why);
  if (!text) {
    errors.push_back({path, "", "cannot read the list of mini-games: " + why});
    return false;
  }
  return Parse(*text, path, entries, errors);
}

bool MiniGameList::Parse(const std::string& text, const std::string& fileName,
                         std::vector<MiniGameEntry>& entries, std::vector<LoadError>& errors) {
  // The caller's list may already hold errors, so success is judged by growth, not by emptiness.
  const size_t before = errors.size();
  auto error = [&](const std::string& ptr, const std::string& reason) {
    errors.push_back({fileName, ptr, reason});
  };
  json doc;
  try {
    // No callback, exceptions on, comments ignored: the last flag is what lets the file carry
    // comments.
    doc = json::parse(text, nullptr, true, true);
  } catch (const json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 2, column 5: ..."
    std::string what = e.what();
    if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
    error("", "invalid JSON: " + what);
    return false;
  }
  if (!doc.is_object()) {
    error("", "expected {\"games\": [...]}");
    return false;
  }
  for (auto& [key, value] : doc.items()) {
    // An unknown key does not stop the reading, but the error count makes the whole parse fail at
    // the end.
    if (key != "games") error("/" + key, "unknown key of the list of mini-games (games)");
  }
  auto games = doc.find("games");
  if (games == doc.end() || !games->is_array()) {
    error("/games", "expected a list of mini-games");
    return false;
  }
  std::vector<MiniGameEntry> read;
  std::set<std::string> names, roots;
  std::set<int> produce;
  for (size_t i = 0; i < games->size(); ++i) {
    const json& e = (*games)[i];
    const std::string ptr = "/games/" + std::to_string(i);
    if (!e.is_object()) {
      error(ptr, "expected {\"game\": \"folder\", \"produce\": \"Carrot\"}");
      continue;
    }
    for (auto& [key, value] : e.items()) {
      if (key != "game" && key != "produce" && key != "root") {
        error(ptr + "/" + key, "unknown key of a mini-game (game, produce, root)");
      }
    }
    MiniGameEntry entry;
    auto game = e.find("game");
    if (game == e.end() || !game->is_string() || !ValidGameName(game->get<std::string>())) {
      error(ptr + "/game",
            "expected the mini-game's folder name: lower-case letters, digits and '_'");
      continue;
    }
    entry.Game = game->get<std::string>();
    // The name is taken as soon as it is valid, even if this entry fails a later check, so a
    // second entry with it is still reported as a duplicate.
    if (!names.insert(entry.Game).second) {
      error(ptr + "/game", "'" + entry.Game + "' is listed twice");
      continue;
    }
    auto type = e.find("produce");
    if (type == e.end() || !type->is_string() ||
        !ProduceFromName(type->get<std::string>(), entry.Produce)) {
      error(ptr + "/produce", "expected a produce: " + ProduceNames());
      continue;
    }
    if (!produce.insert(static_cast<int>(entry.Produce)).second) {
      error(ptr + "/produce", "another mini-game of the list is already " +
                                  EnumName(entry.Produce) + "'s (one mini-game per produce)");
      continue;
    }
    // The derived name stands unless the entry gives its own.
    entry.Root = RootName(entry.Game);
    if (auto root = e.find("root"); root != e.end()) {
      if (!root->is_string() || !ValidObjectName(root->get<std::string>())) {
        error(ptr + "/root", "expected an object name (no '/' or '#')");
        continue;
      }
      entry.Root = root->get<std::string>();
    }
    // Checked on the final name, so a derived one can clash with a given one: "carrots" yields
    // "Carrots", and a later entry with root "Carrots" is refused.
    if (!roots.insert(entry.Root).second) {
      error(ptr + "/root", "another mini-game's root object is also named '" + entry.Root + "'");
      continue;
    }
    read.push_back(std::move(entry));
  }
  if (errors.size() != before) return false;
  // Appended after whatever the caller's list already holds; duplicates are checked within this
  // text only.
  entries.insert(entries.end(), read.begin(), read.end());
  return true;
}

bool MiniGameList::Select(std::vector<MiniGameEntry>& entries,
                          const std::vector<std::string>& games, const std::string& what,
                          std::vector<LoadError>& errors) {
  if (games.empty()) return true;
  bool ok = true;
  for (size_t i = 0; i < games.size(); ++i) {
    bool found = false;
    for (auto& e : entries) found = found || e.Game == games[i];
    if (!found) {
      // The place is the name's index in `games`: the second requested name is reported as "/1".
      errors.push_back({what, "/" + std::to_string(i), "'" + games[i] + "' is not in the list"});
      ok = false;
    }
  }
  if (!ok) return false;
  // Runs only once every name was found. Erasing in place keeps the list's order, and a name given
  // twice in `games` does no harm.
  std::erase_if(entries, [&games](const MiniGameEntry& e) {
    return std::find(games.begin(), games.end(), e.Game) == games.end();
  });
  return true;
}

}  // namespace farm
