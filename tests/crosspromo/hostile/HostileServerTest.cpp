#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "crosspromo/Crossp.h"
#include "crosspromo/CrosspFixture.h"

namespace farm {
namespace {

using testing::CrosspTest;

// Every file below `root`, as paths relative to it.
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    out.insert(std::filesystem::relative(e.path(), root).string());
  }
  return out;
}

TEST_F(CrosspTest, HostileIdsStayInsideTheirUrlSegment) {
  ASSERT_TRUE(server.Start({"--hostile"}));
  Crossp* client = MakeClient();
  ASSERT_TRUE(Started(client));
  ASSERT_TRUE(client->IsReady());
  // The server finds each hostile file only when its id arrived encoded as one segment.
  EXPECT_EQ(client->AvailableAds()->size(), 13u);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  for (auto& r : server.Requests()) {
    SCOPED_TRACE(r.target);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.target.find("/../"), std::string::npos);
    EXPECT_EQ(r.target.find('#'), std::string::npos);
    EXPECT_EQ(r.target.find(' '), std::string::npos);
    EXPECT_TRUE(r.target.ends_with("?api-version=1.0"));
  }

  // Shows and clicks of every ad: each report reaches its ad, and only http, https and market
  // links are opened (and only those without spaces or line breaks).
  for (auto& ad : *client->AvailableAds()) client->OpenAdUrl(ad.get());
  for (size_t i = 0; i < client->AvailableAds()->size(); ++i) client->GetRandomAvailableAd();
  ASSERT_TRUE(Settle());
  for (auto& r : server.Posts()) EXPECT_EQ(r.status, 200) << r.target;
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  std::set<std::string> schemes;
  for (auto& url : opened) schemes.insert(Url::Scheme(url));
  EXPECT_EQ(schemes, (std::set<std::string>{"http", "https", "market"}));
  for (const char* refused : {"javascript:", "file:", "intent:", "data:", "farmgame:"}) {
    for (auto& url : opened) EXPECT_FALSE(url.starts_with(refused)) << url;
  }
  EXPECT_EQ(opened.size(), 4u + 3u);  // the samples, the far plain http page, unicode, long
  EXPECT_EQ(
      log.Find("is not opened (only http, https and market links are)", LogLevel::Warning).size(),
      5u);
  EXPECT_TRUE(log.Has("Refused to open URL", LogLevel::Warning));  // the line break

  // Clips of hostile ads go to the one clip file in the data folder, nowhere else.
  for (auto& ad : *client->AvailableAds()) {
    if (ad->Type() == AdData::FileType::Video) client->GetVideoFilePathFrom(*ad);
  }
  EXPECT_EQ(FilesBelow(dir / "data"), (std::set<std::string>{"crossptemp.mp4"}));
  for (auto& f : FilesBelow(dir.Path())) {
    EXPECT_TRUE(f == "data" || f == "data/crossptemp.mp4" || f.starts_with("server")) << f;
  }
  // Log lines keep hostile text on one line.
  for (auto& line : log.Find("")) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

struct StallCase {
  const char* name;
  std::vector<std::string> flags;
  const char* failure;
  const char* errorPart;  // in the error lines
  int timeoutSeconds;
  uint64_t minFrames;  // frames that must run before the failure
};

TEST_F(CrosspTest, AStalledOrFloodingServerEndsInAFailureWhileTheGameGoesOn) {
  const StallCase cases[] = {
      {"the list stalls",
       {"--stall", "20", "--stall-on", "list"},
       "Request error when trying to get ads from",
       "imed out",
       1,
       30},
      {"the files stall",
       {"--stall", "20", "--stall-on", "files"},
       "Available ads exist but ad data cannot be loaded.",
       "imed out",
       1,
       120},
      {"100 MB files",
       {"--huge-body", "100"},
       "Available ads exist but ad data cannot be loaded.",
       "response too large",
       10,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSettings(c.timeoutSeconds);
    ASSERT_TRUE(server.Start(c.flags));
    testing::LogRecorder lines;
    Crossp* client = MakeClient();
    uint64_t firstFrame = Time::FrameCount();
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Started(client));
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 4.0 * 2 * c.timeoutSeconds + 5);
    // Frames ran all the while: the requests never held the game up.
    EXPECT_GE(Time::FrameCount() - firstFrame, c.minFrames);
    EXPECT_EQ(client->GetState(), Crossp::State::Failed);
    EXPECT_TRUE(lines.Has(c.failure, LogLevel::Error));
    bool named = false;
    for (auto& e : lines.At(LogLevel::Error)) named |= e.find(c.errorPart) != std::string::npos;
    EXPECT_TRUE(named) << ::testing::PrintToString(lines.At(LogLevel::Error));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/crossptemp.mp4"));
    scene().Destroy(client->GetGameObject());
    Frame();
    server.Stop();
  }
}

}  // namespace
}  // namespace farm
