/*
 * Feeds ParseCommandLine whole argument lists and checks which renderer it stores or what its
 * usage error says. A case carries either a renderer or part of an error, and the test branches on
 * whether the error is null.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/App.h"

namespace platform {
namespace {

struct RendererCase {
  const char* name;
  std::vector<std::string> args;
  const char* renderer;  // the parsed choice, when the line is valid
  const char* error;     // part of the usage error, when it is not
};
void PrintTo(const RendererCase& c, std::ostream* os) { *os << c.name; }

class RendererOptionTest : public ::testing::TestWithParam<RendererCase> {};

TEST_P(RendererOptionTest, ParsesTheChoiceOrNamesTheError) {
  const RendererCase& c = GetParam();
  std::vector<std::string> words{"farm"};
  words.insert(words.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  // Taken once words is complete, since adding to the vector could move the strings and leave
  // these pointers dangling.
  for (auto& w : words) argv.push_back(w.data());
  AppOptions options;
  bool help = false;
  std::string error = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, help);
  if (c.error) {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  } else {
    EXPECT_EQ(error, "");
    EXPECT_EQ(options.renderer, c.renderer);
  }
}

// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Lines, RendererOptionTest,
    ::testing::Values(
        RendererCase{"DefaultIsNoChoice", {"--headless"}, "", nullptr},
        RendererCase{"OpenGL", {"--headless", "--renderer", "opengl"}, "opengl", nullptr},
        RendererCase{"Software", {"--renderer", "software"}, "software", nullptr},
        RendererCase{"UnknownName", {"--renderer", "vulkan"}, nullptr, "--renderer needs"},
        RendererCase{"MissingName", {"--renderer"}, nullptr, "--renderer needs"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
