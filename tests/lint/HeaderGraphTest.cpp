/*
 * Guards the layering of the source folders by reading their headers' includes and looking for a
 * cycle between folders. The first test runs ReadHeaderEdges and FindCycle over the real source
 * tree; the table runs the same two functions over small trees written to a temporary folder, so
 * the check itself is proved on known graphs. The last test covers the mapping from path to folder
 * on which both depend.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lint/HeaderGraph.h"

namespace farm::lint {
namespace {

namespace fs = std::filesystem;

// The folders of the game's sources include each other's headers in one direction only: the
// engine at the bottom, the mini-games and the hub at the top. Where two folders use each other
// (the shell and the movers, the toolkit and the stage machine), one side does so from its .cpp
// files, behind forward declarations in its headers.
TEST(HeaderGraphTest, TheHeadersOfTheGamesFoldersIncludeEachOtherWithoutACycle) {
  // FARM_SOURCE_DIR has to be defined by the build as a string holding the project's root.
  const fs::path src = fs::path(FARM_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  std::vector<IncludeEdge> edges = ReadHeaderEdges(src);
  // With no edges FindCycle would find nothing and the test would pass without having checked
  // anything.
  EXPECT_FALSE(edges.empty()) << "the folders' headers were read";
  std::vector<std::string> cycle = FindCycle(edges);
  EXPECT_TRUE(cycle.empty()) << "a cycle of header includes between folders:\n"
                             << DescribeCycle(cycle, edges);
}

struct GraphCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path under src/, text
  std::vector<std::string> cycle;                          // empty: none
};

class HeaderGraphCases : public ::testing::TestWithParam<GraphCase> {};

TEST_P(HeaderGraphCases, FindsTheCycleOfAFolderGraphOrNone) {
  const GraphCase& c = GetParam();
  const fs::path root = fs::temp_directory_path() /
                        ("farm-headers-" + std::string(c.name) + "-" +
                         std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Clears what an interrupted run may have left under the same name, since a stray header would
  // add edges.
  fs::remove_all(root);
  for (const auto& [path, text] : c.files) {
    fs::create_directories((root / path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // headers are read.
    std::ofstream(root / path) << text;
  }
  std::vector<IncludeEdge> edges = ReadHeaderEdges(root);
  // The cycle can be compared exactly because folders are visited in name order: ads, hub and
  // toolkit give a cycle that begins and ends with ads.
  EXPECT_EQ(FindCycle(edges), c.cycle) << DescribeCycle(FindCycle(edges), edges);
  fs::remove_all(root);
}

// In two_mini_games the walk starts at minigames, whose Probes.h leads to apples, then eggs, then
// back to apples. The cycle is cut from the first apples on, so minigames itself is not part of
// it. The source-file case has no cycle because only .h files are read, and the commented include
// fails the pattern, which allows nothing but spaces before the #.
INSTANTIATE_TEST_SUITE_P(
    Graphs, HeaderGraphCases,
    ::testing::Values(GraphCase{"downward_only",
                                {{"shell/A.h", "#include \"platform/core/B.h\"\n"},
                                 {"framework/C.h", "#include \"shell/A.h\"\n#include <vector>\n"}},
                                {}},
                      GraphCase{"two_folders_through_headers",
                                {{"shell/SceneHolder.h", "#include \"framework/LevelEnd.h\"\n"},
                                 {"framework/LevelEnd.h", "#pragma once\n"},
                                 {"framework/Base.h", "  #  include \"shell/SharedTypes.h\"\n"}},
                                {"framework", "shell", "framework"}},
                      GraphCase{"three_folders",
                                {{"hub/A.h", "#include \"toolkit/B.h\"\n"},
                                 {"toolkit/B.h", "#include \"ads/C.h\"\n"},
                                 {"ads/C.h", "#include \"hub/A.h\"\n"}},
                                {"ads", "hub", "toolkit", "ads"}},
                      GraphCase{"the_other_way_only_from_a_source_file",
                                {{"toolkit/Move.h", "#include \"shell/Common.h\"\n"},
                                 {"shell/Character.h", "class Move;\n"},
                                 {"shell/Character.cpp", "#include \"toolkit/Move.h\"\n"}},
                                {}},
                      GraphCase{"two_mini_games",
                                {{"minigames/apples/A.h", "#include \"minigames/eggs/B.h\"\n"},
                                 {"minigames/eggs/B.h", "#include \"minigames/apples/A.h\"\n"},
                                 {"minigames/Probes.h", "#include \"minigames/apples/A.h\"\n"}},
                                {"minigames/apples", "minigames/eggs", "minigames/apples"}},
                      GraphCase{"a_commented_include_counts_for_nothing",
                                {{"shell/A.h", "// #include \"hub/B.h\"\n"},
                                 {"hub/B.h", "#include \"shell/A.h\"\n"}},
                                {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file directly under src/ has no folder and gives an empty string, and ReadHeaderEdges drops
// edges with an empty end. A header directly in minigames counts as minigames, a folder apart from
// each game's own.
TEST(HeaderGraphTest, EachFileBelongsToItsTopFolderOrItsMiniGame) {
  const std::pair<std::string, std::string> cases[] = {
      {"shell/SceneHolder.h", "shell"},
      {"platform/core/Scene.h", "platform"},
      {"minigames/carrots/Hole.h", "minigames/carrots"},
      {"minigames/LevelEndProbes.h", "minigames"},
      {"main.cpp", ""},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOf(path), folder) << path;
}

}  // namespace
}  // namespace farm::lint
