// The link buttons and the analytics in the game binary, played headless by the pointer. The
// scene has no grown-up's gate: the gate is off here (the game's gate has play scripts of its
// own).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "shell/ShellFixture.h"
#include "support/FarmBinary.h"

namespace farm {
namespace {

using testing::ScratchFolder;
using json = nlohmann::json;

// A file that cannot be opened gives an empty list, which the callers' comparisons then report. A
// line that is not JSON, a blank one included, makes parse throw and fails the test.
std::vector<json> JsonLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<json> out;
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

using farm::testing::FarmBinary;

TEST(LinksPlayTest, TapsOnTheTitleButtonsAndFiveMinutesOfPlay) {
  const std::string farm = FarmBinary();
  const char* assets = std::getenv("FARM_ASSETS");
  if (farm.empty() || !assets) GTEST_SKIP() << "no farm binary or FARM_ASSETS";
  ScratchFolder dir;
  // The long wait carries the session just past five minutes, 300 s, when the duration event is
  // due. The wait for "Open URL" makes sure the first tap's link is out before the second tap.
  std::string script = dir.Write("play.script", R"(wait 0.5
tap RightButtons/Rate
until "Open URL" 2
tap RightButtons/WebSite
wait 300.5
expect-log "Analytics event game_session_duration_5"
quit
)");
  // Trace, data and output all go into the scratch folder, and every path is quoted so that spaces
  // in it do no harm.
  std::string command = std::string("\"") + farm + "\" --headless --assets \"" + assets +
                        "\" --scene \"" + assets + "/scenes/analytics/play.json\" --data-dir \"" +
                        dir.Path() + "/data\" --trace \"" + dir.Path() +
                        "/trace.jsonl\" --set parents.gate=false --script \"" + script + "\" > \"" +
                        dir.Path() + "/out.txt\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::vector<std::string> urls, clips, attribution;
  for (const json& j : JsonLines(dir.Path() + "/trace.jsonl")) {
    // A trace line without a kind reads as empty and is passed over; the order within each list
    // stays that of the trace.
    std::string kind = j.value("kind", "");
    if (kind == "url") urls.push_back(j["url"]);
    if (kind == "sound") clips.push_back(j["clip"]);
    if (kind == "attribution") attribution.push_back(j["event"]);
  }
  // Two buttons were tapped but one link is expected: the web site button only sounds, as the clip
  // list shows.
  EXPECT_EQ(urls, (std::vector<std::string>{
                      "https://play.google.com/store/apps/details?id=com.example.farmgame"}));
  EXPECT_EQ(clips, (std::vector<std::string>{"RateButton", "WebSiteButton"}));
  EXPECT_EQ(attribution, (std::vector<std::string>{"connect"}));
  auto events = JsonLines(dir.Path() + "/data/analytics.jsonl");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], json::parse(R"({"name": "game_session_duration_5", "parameters": {},
                                       "time": 300.0})"));
}

}  // namespace
}  // namespace farm
