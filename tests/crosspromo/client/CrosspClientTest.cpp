#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "crosspromo/Crossp.h"
#include "crosspromo/CrosspFixture.h"

namespace farm {
namespace {

using testing::CopySampleAds;
using testing::CrosspTest;
using testing::ReadBytes;
using testing::ScratchFolder;

const std::string kPrefix = "Crossp initialization failed. Error: ";

// The sample project: two clips and two pictures, in this order.
const std::vector<std::pair<std::string, AdData::FileType>> kSampleAds = {
    {"ad-tractor", AdData::FileType::Video},
    {"ad-bees", AdData::FileType::Video},
    {"ad-orchard", AdData::FileType::Image},
    {"ad-pond", AdData::FileType::Image},
};

std::vector<std::string> Ids(const Crossp& client) {
  std::vector<std::string> ids;
  if (client.AvailableAds()) {
    for (auto& ad : *client.AvailableAds()) ids.push_back(ad->Ad().externalId);
  }
  return ids;
}

TEST_F(CrosspTest, DownloadsEveryAdOfTheProjectInServerOrder) {
  ASSERT_TRUE(server.Start());
  Crossp* client = MakeClient();
  // MakeClient returns before a frame has run, so loading is still under way here.
  EXPECT_FALSE(client->IsReady());
  ASSERT_TRUE(Started(client));
  ASSERT_TRUE(client->IsReady()) << ::testing::PrintToString(Errors());
  EXPECT_EQ(log.Find("Crossp initialized. Project external id: farm-sample. Available ads count: "
                     "4.")
                .size(),
            1u);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  const auto& ads = *client->AvailableAds();
  ASSERT_EQ(ads.size(), kSampleAds.size());
  for (size_t i = 0; i < ads.size(); ++i) {
    SCOPED_TRACE(kSampleAds[i].first);
    EXPECT_EQ(ads[i]->Ad().externalId, kSampleAds[i].first);
    EXPECT_EQ(ads[i]->Type(), kSampleAds[i].second);
  }
  EXPECT_EQ(ads[2]->FileData(), ReadBytes(testing::BuildDir() + "/sample-ads/orchard.png"));
  // One list request, then the files one by one; every id encoded, the version on each.
  auto requests = server.Requests();
  // One list request plus four files makes five; targets 1 and 4 are the first and last file,
  // which pins the order.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].target, "/ads-management/projects/farm-sample/ads?api-version=1.0");
  EXPECT_EQ(requests[1].target, "/files-management/files/file-tractor/raw?api-version=1.0");
  EXPECT_EQ(requests[4].target, "/files-management/files/file-pond/raw?api-version=1.0");
}

struct FailureCase {
  const char* name;
  std::vector<std::string> flags;
  std::string project;
  bool offline;
  // The failure lines in order, without the prefix; "{url}" is the list URL.
  std::vector<std::string> failures;
  // Counts of log lines and of requests that reached the server: when all four downloads fail
  // these are 4 and 5, the fifth being the list itself; offline both are 0.
  size_t downloadErrors;
  size_t requests;
};

TEST_F(CrosspTest, EachFailureIsLoggedWithItsMessage) {
  // Where the list itself is bad, its cause is logged first and the line about no available ads
  // follows. Records of the wrong types get no initialization failure line of their own, so that
  // case expects just the second one.
  const FailureCase cases[] = {
      {"no network", {}, "farm-sample", true, {"No internet connection."}, 0, 0},
      {"404 on the list",
       {},
       "nobody",
       false,
       {"Request error when trying to get ads from {url}. Response code: 404. Error: HTTP/1.1 "
        "404 Not Found",
        "Available ads are null or empty."},
       0,
       1},
      {"an empty list",
       {"--empty"},
       "farm-sample",
       false,
       {"Available ads are null or empty."},
       0,
       1},
      {"every download fails",
       {"--fail", "files"},
       "farm-sample",
       false,
       {"Available ads exist but ad data cannot be loaded."},
       4,
       5},
      {"a list that is cut off",
       {"--broken-json", "truncated"},
       "farm-sample",
       false,
       {"The ad list from {url} is not a JSON array of ads: not valid JSON",
        "Available ads are null or empty."},
       0,
       1},
      {"a list that is an object",
       {"--broken-json", "object"},
       "farm-sample",
       false,
       {"The ad list from {url} is not a JSON array of ads: a JSON array was expected, got an "
        "object",
        "Available ads are null or empty."},
       0,
       1},
      {"a list that injects keys once wrapped",
       {"--broken-json", "inject"},
       "farm-sample",
       false,
       {"The ad list from {url} is not a JSON array of ads: not valid JSON",
        "Available ads are null or empty."},
       0,
       1},
      {"records of the wrong types",
       {"--broken-json", "types"},
       "farm-sample",
       false,
       {"Available ads are null or empty."},
       0,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's own recorder spans the whole test; a new one per case keeps the counts below
    // to this case's lines.
    testing::LogRecorder lines;
    // Each start brings a newly chosen port and a new log file, so Requests begins at zero for
    // each case and listUrl has to be built after it.
    ASSERT_TRUE(server.Start(c.flags));
    Network::SetOffline(c.offline);
    Crossp* client = MakeClient(c.project);
    ASSERT_TRUE(Started(client));
    EXPECT_EQ(client->GetState(), Crossp::State::Failed);
    EXPECT_FALSE(client->IsReady());
    std::string listUrl =
        server.Url() + "/ads-management/projects/" + c.project + "/ads?api-version=1.0";
    auto failures = lines.Find(kPrefix, LogLevel::Error);
    ASSERT_EQ(failures.size(), c.failures.size()) << ::testing::PrintToString(failures);
    for (size_t i = 0; i < failures.size(); ++i) {
      std::string want = c.failures[i];
      if (auto at = want.find("{url}"); at != std::string::npos) want.replace(at, 5, listUrl);
      // Only the beginning is compared: the text after it, such as a parser's detail, is free to
      // vary.
      EXPECT_EQ(failures[i].rfind(kPrefix + want, 0), 0u) << failures[i];
    }
    EXPECT_EQ(lines.Find("Request error when trying to download file data from").size(),
              c.downloadErrors);
    EXPECT_FALSE(lines.Has("Crossp initialized"));
    Settle();
    EXPECT_EQ(server.Requests().size(), c.requests);
    // The client goes before the server does, and the network switch is reset, so that no case
    // reaches into the next.
    scene().Destroy(client->GetGameObject());
    Frame();
    server.Stop();
    Network::SetOffline(false);
  }
}

TEST_F(CrosspTest, ADownloadErrorNamesTheUrlFileIdCodeAndError) {
  ASSERT_TRUE(server.Start({"--fail", "files", "--fail-status", "503"}));
  Crossp* client = MakeClient();
  ASSERT_TRUE(Started(client));
  auto lines = log.Find("Request error when trying to download file data from", LogLevel::Error);
  ASSERT_EQ(lines.size(), 4u);
  // Files are fetched in list order, so entry 1 belongs to ad-bees, the second ad. Four lines in
  // all show that one failed download does not stop the others.
  EXPECT_EQ(lines[1], "Request error when trying to download file data from " + server.Url() +
                          "/files-management/files/file-bees/raw?api-version=1.0. File external "
                          "id: file-bees. Response code: 503. Error: HTTP/1.1 503 Service "
                          "Unavailable");
}

// Sample ads in a folder of the test's own, with extra records.
void WriteAds(const ScratchFolder& dir, const std::string& folder,
              const std::vector<nlohmann::json>& ads) {
  // Copying overwrites files of the same name, so it has to come before ads.json is written.
  CopySampleAds(dir / folder);
  nlohmann::json doc = nlohmann::json::object();
  doc["ads"] = ads;
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // server is started on it.
  std::ofstream(dir / (folder + "/ads.json")) << doc.dump(2);
}

nlohmann::json Record(const std::string& id, const std::string& file,
                      const std::string& project = "farm-sample",
                      const std::string& url = "https://example.org/x") {
  // The file id is made from the ad id, so the record "gone" is reported as "gone-file".
  return {{"externalId", id},
          {"name", id},
          {"url", url},
          {"projectExternalId", project},
          {"fileExternalId", id + "-file"},
          {"file", file}};
}

TEST_F(CrosspTest, OnlyAdsWhoseFilesArriveAndAreMediaBecomeAvailable) {
  dir.Write("mixed/notes.txt", "just some text");
  WriteAds(dir, "mixed",
           {Record("first", "tractor.mp4"), Record("gone", "bees.mp4"), Record("text", "notes.txt"),
            Record("last", "pond.jpg")});
  // The server starts while bees.mp4 still exists; removing it afterwards leaves its record in the
  // list but makes its download fail with 500.
  ASSERT_TRUE(server.Start({"--ads", dir / "mixed"}));
  std::filesystem::remove(dir / "mixed/bees.mp4");  // the server now fails to read it
  Crossp* client = MakeClient();
  ASSERT_TRUE(Started(client));
  ASSERT_TRUE(client->IsReady());
  // Of the four records, gone fails to download and text arrives but is no picture or clip; the
  // other two keep their list order.
  EXPECT_EQ(Ids(*client), (std::vector<std::string>{"first", "last"}));
  EXPECT_EQ((*client->AvailableAds())[1]->Type(), AdData::FileType::Image);
  EXPECT_TRUE(log.Has("Available ads count: 2."));
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("File external id: gone-file. Response code: 500."), std::string::npos)
      << errors[0];
  EXPECT_TRUE(
      log.Has("Crossp: ad text is left out: its file (14 bytes) is not a PNG, JPEG or "
              "MP4 file",
              LogLevel::Warning));
}

TEST_F(CrosspTest, ReportsUseTheAdsOwnProject) {
  // A partner game's ad, listed for this project.
  nlohmann::json partner =
      Record("ad-partner", "orchard.png", "partner-games", "https://example.org/partner");
  // The ad belongs to partner-games but is listed for farm-sample, so a report built from the
  // client's own project would have the wrong path.
  partner["listedIn"] = {"farm-sample"};
  WriteAds(dir, "partner", {partner});
  ASSERT_TRUE(server.Start({"--ads", dir / "partner"}));
  Crossp* client = MakeClient();
  ASSERT_TRUE(Started(client));
  ASSERT_TRUE(client->IsReady());

  // The list holds one ad, so the random pick is known. Picking sends the show report; settling
  // before the clicks puts that report first in the server's log.
  std::shared_ptr<const AdData> ad = client->GetRandomAvailableAd();
  ASSERT_TRUE(Settle());
  client->OpenAdUrl(ad.get());
  client->OpenAdUrl(ad.get());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/partner",
                                              "https://example.org/partner"}));
  auto posts = server.PostsOnceThereAre(3);
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].target,
            "/ads-management/projects/partner-games/ads/ad-partner/show?api-version=1.0");
  EXPECT_EQ(posts[1].target,
            "/ads-management/projects/partner-games/ads/ad-partner/clicks?api-version=1.0");
  // Two clicks on one ad are two reports; nothing merges them.
  EXPECT_EQ(posts[2].target, posts[1].target);
  for (auto& p : posts) EXPECT_EQ(p.status, 200);
  EXPECT_EQ(log.Find("Ad show report completed with response code: 200").size(), 1u);
  EXPECT_EQ(log.Find("Ad click report completed with response code: 200").size(), 2u);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(CrosspTest, EverySelectionIsAShowAndAnyAdMayComeAgain) {
  ASSERT_TRUE(server.Start());
  Crossp* client = MakeClient();
  ASSERT_TRUE(Started(client));
  std::map<std::string, int> picked;
  // With even odds, the chance that 40 picks miss one of the four ads is about 4 * 0.75^40, or
  // 0.00004. The fixture also seeds the generator, so that the picks repeat from run to run.
  constexpr int kPicks = 40;
  for (int i = 0; i < kPicks; ++i) {
    ++picked[client->GetRandomAvailableAd()->Ad().externalId];
    ASSERT_TRUE(Settle());
  }
  EXPECT_EQ(picked.size(), kSampleAds.size());  // each of the four came up
  EXPECT_EQ(server.PostsOnceThereAre(kPicks).size(), static_cast<size_t>(kPicks));
  EXPECT_EQ(log.Find("Ad show report completed with response code: 200").size(),
            static_cast<size_t>(kPicks));
}

TEST_F(CrosspTest, FailedReportsAreLoggedAndOfflineReportsAreDropped) {
  ASSERT_TRUE(server.Start({"--fail", "reports", "--fail-status", "502"}));
  Crossp* client = MakeClient();
  ASSERT_TRUE(Started(client));
  auto ad = client->GetRandomAvailableAd();
  client->OpenAdUrl(ad.get());
  ASSERT_TRUE(Settle());
  std::string base =
      server.Url() + "/ads-management/projects/farm-sample/ads/" + ad->Ad().externalId;
  EXPECT_EQ(log.Find("Request error when trying to report an ad show. Url: " + base +
                     "/show?api-version=1.0. Ad external id: " + ad->Ad().externalId +
                     ". Response code: 502. Error: HTTP/1.1 502 Bad Gateway")
                .size(),
            1u);
  EXPECT_EQ(log.Find("Request error when trying to report an ad click. Url: " + base +
                     "/clicks?api-version=1.0. Ad external id: " + ad->Ad().externalId +
                     ". Response code: 502.")
                .size(),
            1u);

  // Baseline for the offline part: neither the pick nor the click below may add a request or a log
  // line about a report.
  size_t before = server.Requests().size();
  testing::LogRecorder offline;
  Network::SetOffline(true);
  client->GetRandomAvailableAd();
  client->OpenAdUrl(ad.get());
  ASSERT_TRUE(Settle());
  // The switch is static rather than per client, so it is put back before the test goes on.
  Network::SetOffline(false);
  EXPECT_EQ(server.Requests().size(), before);
  EXPECT_FALSE(offline.Has("report"));
  EXPECT_EQ(opened.size(), 2u);  // the link still opens
}

TEST_F(CrosspTest, MisuseRaisesItsError) {
  ASSERT_TRUE(server.Start({"--empty"}));
  Crossp* empty = MakeClient();
  ASSERT_TRUE(Started(empty));
  // The inner handler checks the text and throws again, so that EXPECT_THROW can check the type as
  // well.
  EXPECT_THROW(
      {
        try {
          empty->GetRandomAvailableAd();
        } catch (const std::logic_error& e) {
          EXPECT_STREQ(e.what(), "No ads available");
          throw;
        }
      },
      std::logic_error);
  empty->OpenAdUrl(nullptr);  // nothing

  // Start launches a new process and overwrites the stored process id, so the running one has to
  // be stopped first.
  server.Stop();
  ASSERT_TRUE(server.Start());
  Crossp* client = MakeClient();
  ASSERT_TRUE(Started(client));
  const AdData& clip = *(*client->AvailableAds())[0];
  const AdData& picture = *(*client->AvailableAds())[2];
  // The plus turns each lambda into a plain function pointer. Both then have one type, which the
  // braced list needs.
  for (auto call : {+[](Crossp&c, const AdData&a) { c.GetTexture2DFrom(a); },
                    +[](Crossp&c, const AdData&a) { c.GetSpriteFrom(a); }}) {
    try {
      call(*client, clip);
      ADD_FAILURE() << "no error for a clip";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Incorrect AvailableAd FileType.");
    }
  }
  EXPECT_THROW(client->GetVideoFilePathFrom(picture), std::invalid_argument);
}

TEST_F(CrosspTest, TheClipFileIsReplacedWholeUnderOneName) {
  ASSERT_TRUE(server.Start());
  Crossp* client = MakeClient();
  ASSERT_TRUE(Started(client));
  const AdData& tractor = *(*client->AvailableAds())[0];
  const AdData& bees = *(*client->AvailableAds())[1];
  std::string first = client->GetVideoFilePathFrom(tractor);
  EXPECT_EQ(first, dir / "data/crossptemp.mp4");
  EXPECT_EQ(ReadBytes(first), tractor.FileData());
  std::string second = client->GetVideoFilePathFrom(bees);
  // Both clips share one path, so a path from an earlier call now leads to the newer clip.
  EXPECT_EQ(second, first);
  EXPECT_EQ(ReadBytes(second), bees.FileData());
  EXPECT_EQ(dir.Read("data/crossptemp.mp4").size(), bees.FileData().size());
  EXPECT_FALSE(dir.Exists("data/crossptemp.mp4.tmp"));

  // A data folder that cannot be written: no path, and the old file stays whole.
  std::filesystem::permissions(dir / "data", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  bool writable = ::access((dir / "data").c_str(), W_OK) == 0;  // root can write anyway
  // Here the call reports by an empty path and a log line rather than an exception, and the
  // earlier clip must be untouched.
  if (!writable) {
    EXPECT_EQ(client->GetVideoFilePathFrom(tractor), "");
    EXPECT_TRUE(log.Has("Cannot write", LogLevel::Error));
    EXPECT_EQ(ReadBytes(second), bees.FileData());
  }
  // Deleting files in a folder needs write permission on it, so it is given back.
  std::filesystem::permissions(dir / "data", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
}

TEST_F(CrosspTest, PicturesBecomeTexturesOnlyWithARenderer) {
  ASSERT_TRUE(server.Start());
  Crossp* client = MakeClient();
  ASSERT_TRUE(Started(client));
  // No render system in this test: the picture decodes but no texture can be made.
  EXPECT_EQ(client->GetTexture2DFrom(*(*client->AvailableAds())[2]), nullptr);
  EXPECT_TRUE(log.Has("Crossp: no texture for the picture of ad ad-orchard", LogLevel::Error));
}

TEST_F(CrosspTest, WithoutAServerItOnlySaysSo) {
  GameObject* g = scene().CreateObject("Crossp");
  g->SetActive(false);
  auto* client = g->AddComponent<Crossp>();  // settings from crossp.json: no server
  g->SetActive(true);
  // Checked without a frame in between: the client fails during activation and leaves no routine
  // running.
  EXPECT_EQ(client->GetState(), Crossp::State::Failed);
  EXPECT_TRUE(log.Has("Crossp is not configured"));
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(client->RoutineCount(), 0u);
}

TEST_F(CrosspTest, SettingsComeFromTheSettingsFile) {
  std::string error;
  ASSERT_TRUE(
      platform::Settings::Instance().Override("crossp.serverURL=https://ads.example/api/", &error))
      << error;
  ASSERT_TRUE(platform::Settings::Instance().Override("crossp.externalId=farm kids/1", &error));
  ASSERT_TRUE(platform::Settings::Instance().Override("crossp.apiVersion=2.0", &error));
  // FromSettings returns the values unchanged; encoding happens later, when a URL is built.
  CrosspSettings s = CrosspSettings::FromSettings();
  EXPECT_EQ(s.ServerURL(), "https://ads.example/api/");
  EXPECT_EQ(s.ExternalId(), "farm kids/1");
  EXPECT_EQ(s.ApiVersion(), "2.0");
  EXPECT_TRUE(s.IsConfigured());
  EXPECT_EQ(s.RenderTexture(), nullptr);  // no renderer here

  // The id reaches the URL as one encoded segment, the version as one encoded value.
  Network::SetOffline(false);
  // This client gets its own settings, so the overrides above do not apply to it. Port 1 is
  // expected to refuse the connection, which gives response code 0. In the id the space becomes
  // %20, the slash %2F, the question mark %3F, the equals sign %3D and the hash %23. The slash
  // that ends the base URL is not doubled.
  Crossp* client = MakeClientFor("http://127.0.0.1:1/api/", "farm kids/1?x=1#y");
  ASSERT_TRUE(Started(client));
  EXPECT_TRUE(
      log.Has("Request error when trying to get ads from "
              "http://127.0.0.1:1/api/ads-management/projects/farm%20kids%2F1%3Fx%3D1%23y/"
              "ads?api-version=1.0. Response code: 0.",
              LogLevel::Error))
      << ::testing::PrintToString(Errors());
}

}  // namespace
}  // namespace farm
