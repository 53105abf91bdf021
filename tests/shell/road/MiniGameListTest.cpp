/*
 * Checks how the list of mini-games is read and narrowed. A table of texts goes through
 * MiniGameList::Parse, and each row either reads or gives the place and the reason of its first
 * error. A second test checks what an entry derives from its folder name and how Select keeps just
 * the games named. Both calls return success as a bool and add what went wrong to the caller's
 * list of errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "shell/MiniGameList.h"

namespace farm {
namespace {

// --- The list file ---

struct ListCase {
  // Becomes the end of the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* name;
  const char* text;
  // Empty: the list reads; else the pointer and a part of the reason of its (first) error.
  const char* pointer;
  const char* reason;
};

class MiniGameListCases : public ::testing::TestWithParam<ListCase> {};

TEST_P(MiniGameListCases, ReadsEntriesOrNamesWhereAndWhyNot) {
  const ListCase& c = GetParam();
  std::vector<MiniGameEntry> entries;
  std::vector<LoadError> errors;
  const bool ok = MiniGameList::Parse(c.text, "scenes/minigames.json", entries, errors);
  // A row that reads checks success alone; the contents of entries are checked in
  // MiniGameListTest.
  if (std::string(c.reason).empty()) {
    ASSERT_TRUE(ok) << (errors.empty() ? "" : errors[0].pointer + ": " + errors[0].reason);
    return;
  }
  EXPECT_FALSE(ok);
  EXPECT_TRUE(entries.empty()) << "nothing of a broken list is taken";
  // Stops here if no error came, since errors[0] is read next.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].file, "scenes/minigames.json");
  // The place must match exactly but the reason only in part, so its wording may change around
  // that part.
  EXPECT_EQ(errors[0].pointer, c.pointer);
  EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].reason;
}

// Places count from 0: where two games share a folder or a produce, the error is at /games/1, the
// later one, and the good first entry is dropped with it. An error of the text as a whole has an
// empty place. Fence is a real item type but a decoration, so it fails as the misspelled Carot
// does.
INSTANTIATE_TEST_SUITE_P(
    Lists, MiniGameListCases,
    ::testing::Values(
        ListCase{"two_games_with_comments",
                 "// the games\n{\"games\": [{\"game\": \"carrots\", \"produce\": \"Carrot\"},\n"
                 "  {\"game\": \"fishing\", \"produce\": \"Fish\", \"root\": \"Pond\"}]}",
                 "", ""},
        ListCase{"no_games_yet", R"({"games": []})", "", ""},
        ListCase{"not_json", R"({"games": [)", "", "invalid JSON"},
        ListCase{"not_an_object", R"([])", "", "expected {\"games\""},
        ListCase{"unknown_top_key", R"({"games": [], "extra": 1})", "/extra", "unknown key"},
        ListCase{"no_game_list", R"({"games": {}})", "/games", "expected a list"},
        ListCase{"folder_missing", R"({"games": [{"produce": "Carrot"}]})", "/games/0/game",
                 "folder name"},
        ListCase{"folder_not_lower_case",
                 R"({"games": [{"game": "Carrots", "produce": "Carrot"}]})", "/games/0/game",
                 "lower-case"},
        ListCase{"folder_with_a_path", R"({"games": [{"game": "../hub", "produce": "Carrot"}]})",
                 "/games/0/game", "folder name"},
        ListCase{"listed_twice",
                 R"({"games": [{"game": "carrots", "produce": "Carrot"},
                               {"game": "carrots", "produce": "Apple"}]})",
                 "/games/1/game", "listed twice"},
        ListCase{"unknown_produce", R"({"games": [{"game": "carrots", "produce": "Carot"}]})",
                 "/games/0/produce", "Carrot, Apple"},
        ListCase{"a_decoration_is_no_produce",
                 R"({"games": [{"game": "carrots", "produce": "Fence"}]})", "/games/0/produce",
                 "expected a produce"},
        ListCase{"one_produce_two_games",
                 R"({"games": [{"game": "carrots", "produce": "Carrot"},
                               {"game": "beets", "produce": "Carrot"}]})",
                 "/games/1/produce", "one mini-game per produce"},
        ListCase{"unknown_entry_key",
                 R"({"games": [{"game": "carrots", "produce": "Carrot", "scene": "x"}]})",
                 "/games/0/scene", "unknown key"},
        ListCase{"root_with_a_slash",
                 R"({"games": [{"game": "carrots", "produce": "Carrot", "root": "A/B"}]})",
                 "/games/0/root", "object name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MiniGameListTest, TheRestFollowsFromTheFolderUnlessTheEntryNamesTheRoot) {
  std::vector<MiniGameEntry> entries;
  std::vector<LoadError> errors;
  ASSERT_TRUE(MiniGameList::Parse(
      R"({"games": [{"game": "carrots", "produce": "Carrot"},
                    {"game": "fishing", "produce": "Fish", "root": "Pond"}]})",
      "list.json", entries, errors));
  ASSERT_EQ(entries.size(), 2u);
  // Without a root in the entry, the folder name with a capital first letter is taken, carrots
  // giving Carrots; the file paths keep the folder's own spelling.
  EXPECT_EQ(entries[0].Root, "Carrots");
  EXPECT_EQ(entries[0].Produce, ShopItemType::Carrot);
  EXPECT_EQ(entries[0].SceneFile(), "scenes/carrots/carrots.json");
  EXPECT_EQ(entries[0].CharacterFile(), "scenes/carrots/character.json");
  EXPECT_EQ(entries[0].StandaloneFile(), "scenes/carrots/standalone.json");
  EXPECT_EQ(entries[1].Root, "Pond");
  EXPECT_EQ(entries[1].Produce, ShopItemType::Fish);

  // Select shortens the list it is given, so it works on a copy, which is filled again before the
  // failing call. The text passed third says where the choice of games came from.
  std::vector<MiniGameEntry> some = entries;
  EXPECT_TRUE(MiniGameList::Select(some, {"fishing"}, "--set shell.miniGames", errors));
  ASSERT_EQ(some.size(), 1u);
  EXPECT_EQ(some[0].Game, "fishing");
  some = entries;
  EXPECT_FALSE(MiniGameList::Select(some, {"eggs"}, "--set shell.miniGames", errors));
  // The same error list has been passed along since Parse, so the newest error is at its back.
  EXPECT_EQ(errors.back().reason, "'eggs' is not in the list");
}

}  // namespace
}  // namespace farm
