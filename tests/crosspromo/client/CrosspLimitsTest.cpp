// What a server can make the client hold: the ads taken from a list, the bytes of their files,
// and how often one file is fetched.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "crosspromo/Crossp.h"
#include "crosspromo/CrosspFixture.h"

namespace farm {
namespace {

using testing::CrosspTest;

class CrosspLimitsTest : public CrosspTest {
 protected:
  Crossp* MakeLimitedClient(int maxAds, int64_t maxHeldBytes) {
    GameObject* g = scene().CreateObject("Crossp");
    g->SetActive(false);
    auto* client = g->AddComponent<Crossp>();
    CrosspSettings settings(server.Url(), "1.0", "farm-sample");
    settings.SetLimits(maxAds, maxHeldBytes);
    client->SetSettings(std::move(settings));
    g->SetActive(true);
    return client;
  }
  size_t FileRequests() const {
    size_t n = 0;
    for (auto& r : server.Requests()) n += r.target.rfind("/files-management/", 0) == 0;
    return n;
  }
  static int64_t HeldBytes(const Crossp& client) {
    std::set<const std::string*> files;
    int64_t held = 0;
    for (auto& ad : *client.AvailableAds()) {
      if (files.insert(ad->SharedFileData().get()).second) held += ad->FileData().size();
    }
    return held;
  }
};

TEST_F(CrosspLimitsTest, OnlyTheFirstMaxAdsOfAListAreTaken) {
  ASSERT_TRUE(server.Start({"--list-size", "100"}));
  Crossp* client = MakeLimitedClient(10, CrosspSettings::DefaultMaxHeldBytes);
  ASSERT_TRUE(Started(client));
  ASSERT_TRUE(client->IsReady()) << ::testing::PrintToString(Errors());
  const auto& ads = *client->AvailableAds();
  ASSERT_EQ(ads.size(), 10u);
  EXPECT_EQ(ads[0]->Ad().externalId, "ad-tractor");
  EXPECT_EQ(ads[9]->Ad().externalId, "ad-bees-r9");
  EXPECT_EQ(
      log.Find("holds 90 more ads than crossp.maxAds (10); only the first 10 are taken").size(),
      1u);
}

TEST_F(CrosspLimitsTest, AFileNamedByManyAdsIsFetchedOnceAndShared) {
  ASSERT_TRUE(server.Start({"--list-size", "40"}));
  Crossp* client = MakeLimitedClient(1000, CrosspSettings::DefaultMaxHeldBytes);
  ASSERT_TRUE(Started(client));
  ASSERT_TRUE(client->IsReady()) << ::testing::PrintToString(Errors());
  const auto& ads = *client->AvailableAds();
  ASSERT_EQ(ads.size(), 40u);
  EXPECT_EQ(FileRequests(), 4u) << "one request per distinct file";
  // The fifth ad repeats the first one's file: the same bytes in memory.
  EXPECT_EQ(ads[4]->Ad().fileExternalId, ads[0]->Ad().fileExternalId);
  EXPECT_EQ(ads[4]->SharedFileData().get(), ads[0]->SharedFileData().get());
  EXPECT_EQ(ads[4]->Type(), ads[0]->Type());
  EXPECT_LE(HeldBytes(*client), 4 << 20);
}

TEST_F(CrosspLimitsTest, TheFilesHeldNeverPassMaxHeldBytes) {
  // 60 ads with files of their own, 2 MB each; room for 3 of them.
  ASSERT_TRUE(server.Start({"--list-size", "60", "--distinct-files", "--pad-files", "2"}));
  const int64_t cap = 7 << 20;
  Crossp* client = MakeLimitedClient(60, cap);
  ASSERT_TRUE(Started(client));
  ASSERT_TRUE(client->IsReady()) << ::testing::PrintToString(Errors());
  const auto& ads = *client->AvailableAds();
  ASSERT_EQ(ads.size(), 3u);
  EXPECT_EQ(ads[0]->Ad().externalId, "ad-tractor");
  EXPECT_EQ(ads[2]->Ad().externalId, "ad-orchard");
  EXPECT_EQ(ads[0]->FileData().size(), 2u << 20);
  EXPECT_LE(HeldBytes(*client), cap);
  // Later files were refused as they came, never held beside the others.
  EXPECT_FALSE(log.Find("response too large").empty());
}

TEST_F(CrosspLimitsTest, AHugeListIsReadWithoutStallingAFrame) {
  ASSERT_TRUE(server.Start({"--list-size", "100000"}));
  // The stand-in server makes the 15 MB list when asked; built with the sanitizers, on a busy
  // machine, it can take longer than the default time-outs to send its first byte.
  for (const char* limit :
       {"engine.http.timeoutSeconds=120", "engine.http.connectTimeoutSeconds=60"}) {
    ASSERT_TRUE(platform::Settings::Instance().Override(limit)) << limit;
  }
  Crossp* client =
      MakeLimitedClient(CrosspSettings::DefaultMaxAds, CrosspSettings::DefaultMaxHeldBytes);
  double longest = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (client->GetState() == Crossp::State::Initializing &&
         std::chrono::steady_clock::now() < until) {
    auto start = std::chrono::steady_clock::now();
    Frame();
    longest = std::max(
        longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(client->IsReady()) << ::testing::PrintToString(Errors());
  EXPECT_EQ(client->AvailableAds()->size(), 20u);
  EXPECT_EQ(FileRequests(), 4u);
  // Reading the 15 MB list takes far longer than this; the frames only wait for it.
  EXPECT_LT(longest, 0.2) << "the longest frame took " << longest << " s";
}

}  // namespace
}  // namespace farm
