/*
 * Checks the local analytics and attribution SDKs through what they leave behind: lines in
 * analytics.jsonl, lines in the trace, and log messages. Each test gets a scratch data folder,
 * sends events or audience values, then reads the files back and parses them as JSON lines.
 * Threads matter in two places: an event from a worker waits in the main thread's queue until that
 * is run, and the dependency check answers away from the main thread. Traces are closed before
 * they are read.
 */
#include "platform/sdk/analytics/LocalAnalytics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Settings.h"
#include "platform/core/MainThread.h"
#include "platform/core/Trace.h"
#include "platform/store/DataFolder.h"
#include "support/EngineFixture.h"

namespace platform {
namespace {

using testing::LogRecorder;
using testing::ScratchFolder;
using json = nlohmann::json;

// Binary mode keeps line ends as they were written, since one test compares the file byte for
// byte. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A final newline adds no empty entry, so the size is the number of events written. A last line
// without a newline still counts.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

// The desktop stand-ins over a data folder of their own.
class LocalSdkTest : public testing::EngineFixture {
 protected:
  // The members exist before this body runs, so sdk_ is built before the data folder is set and
  // has to find the folder when it logs.
  LocalSdkTest() { EXPECT_TRUE(DataFolder::Set(data_.Path())); }
  std::string File() const { return data_.Path() + "/analytics.jsonl"; }

  // Declared before sdk_ and so destroyed after it, which keeps the folder there for as long as
  // the SDK lives.
  ScratchFolder data_;
  LocalEventsSdk sdk_;
};

TEST_F(LocalSdkTest, AnEventIsOneLineWithNameParametersAndTimeOnly) {
  // Moves the clock to 2.5, the time both events must carry.
  Frame(2.5);
  sdk_.LogEvent("ad_impression",
                {{"ad_platform", std::string("net")}, {"value", 0.0125}, {"count", 3LL}});
  sdk_.LogEvent("open_shop");
  auto lines = Lines(ReadAll(File()));
  ASSERT_EQ(lines.size(), 2u);
  json first = json::parse(lines[0]);
  // Parsed objects compare equal whatever the order of their keys, so the order needs the text
  // comparison at the end.
  EXPECT_EQ(first, json::parse(R"({"name": "ad_impression", "time": 2.5,
      "parameters": {"ad_platform": "net", "value": 0.0125, "count": 3}})"));
  EXPECT_EQ(json::parse(lines[1]),
            json::parse(R"({"name": "open_shop", "parameters": {}, "time": 2.5})"));
  // Field order as documented.
  EXPECT_EQ(lines[1], R"({"name":"open_shop","parameters":{},"time":2.5})");
}

TEST_F(LocalSdkTest, LinesAreAppendedAfterWhatIsThereAndACutLineIsClosedFirst) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::string line = R"({"name":"load_inter","parameters":{},"time":0.0})";
  // In the last case the file ends in {"na without a newline. The SDK must end that line first, so
  // the broken line stays alone and the new event can still be parsed.
  const std::vector<Case> cases = {
      {"no file", "", line + "\n"},
      {"earlier lines", "{\"a\":1}\n", "{\"a\":1}\n" + line + "\n"},
      {"a line cut short", "{\"a\":1}\n{\"na", "{\"a\":1}\n{\"na\n" + line + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One sdk_ serves all three cases, so it has to look at the file as it is now and not rely on
    // what it saw for an earlier event.
    std::filesystem::remove(File());
    if (!c.before.empty()) data_.Write("analytics.jsonl", c.before);
    sdk_.LogEvent("load_inter");
    EXPECT_EQ(ReadAll(File()), c.after);
  }
}

TEST_F(LocalSdkTest, EventsGoToTheTraceToo) {
  std::string trace = data_.Path() + "/trace.jsonl";
  ASSERT_TRUE(Trace::Open(trace));
  sdk_.LogEvent("Fence_2");
  sdk_.LogEvent("select_content", {{"content_type", std::string("Carrot")}});
  Trace::Close();
  std::vector<json> analytics;
  for (auto& l : Lines(ReadAll(trace))) {
    json j = json::parse(l);
    // The trace can hold lines of other kinds. The default covers a line without a kind, which is
    // then passed over.
    if (j.value("kind", "") == "analytics") analytics.push_back(j);
  }
  ASSERT_EQ(analytics.size(), 2u);
  EXPECT_EQ(analytics[0]["name"], "Fence_2");
  EXPECT_EQ(analytics[0]["parameters"], json::object());
  EXPECT_EQ(analytics[1]["parameters"], json::parse(R"({"content_type": "Carrot"})"));
}

TEST_F(LocalSdkTest, AnEventFromAnotherThreadIsWrittenOnTheMainThread) {
  std::thread worker([this] { sdk_.LogEvent("ad_impression", {{"value", 0.5}}); });
  // Joined before the file is looked for, so its absence means the event was queued and not that
  // the worker was still busy.
  worker.join();
  EXPECT_FALSE(std::filesystem::exists(File()));
  // Stands in for the main loop: the queued write happens here, on the test's own thread.
  MainThread::RunQueued();
  auto lines = Lines(ReadAll(File()));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(json::parse(lines[0])["name"], "ad_impression");
}

TEST_F(LocalSdkTest, AFileThatCannotBeWrittenIsReportedOnceAndNothingFails) {
  std::filesystem::create_directory(File());  // a folder where the file should be
  LogRecorder log;
  sdk_.LogEvent("open_shop");
  sdk_.LogEvent("open_shop");
  EXPECT_EQ(log.Find("cannot write analytics.jsonl", LogLevel::Warning).size(), 1u);
  // Once the folder is out of the way the next event must be written, so a failure silences
  // further warnings but does not stop logging.
  std::filesystem::remove(File());
  sdk_.LogEvent("open_shop");
  EXPECT_EQ(Lines(ReadAll(File())).size(), 1u);
}

TEST_F(LocalSdkTest, TheCheckAnswersFromAnotherThreadWithTheConfiguredStatus) {
  struct Case {
    const char* setting;  // nullptr: not set
    DependencyStatus expected;
    bool warns;
  };
  // Names match without regard to case. An unknown name gives UnavailableOther and a warning, so a
  // typing mistake in the settings does not pass for Available.
  const std::vector<Case> cases = {
      {nullptr, DependencyStatus::Available, false},
      {"UnavailableMissing", DependencyStatus::UnavailableMissing, false},
      {"unavailableupdating", DependencyStatus::UnavailableUpdating, false},
      {"Broken", DependencyStatus::UnavailableOther, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "not set");
    std::string text =
        c.setting ? std::string(R"({"local": {"dependencyStatus": ")") + c.setting + "\"}}" : "{}";
    ASSERT_TRUE(Settings::Instance().LoadFromTexts({{"analytics", text}}));
    LogRecorder log;
    // The callback runs on another thread, hence the atomics. They start with the values the
    // checks reject, so a callback that never ran cannot pass.
    std::atomic<bool> answered{false};
    std::atomic<bool> onMain{true};
    DependencyStatus got = DependencyStatus::Available;
    sdk_.CheckAndFixDependencies([&](DependencyStatus s) {
      got = s;
      onMain = MainThread::IsMainThread();
      answered = true;
    });
    // The callback holds references to this round's locals, so it has to finish before they are
    // read or go out of scope.
    sdk_.WaitForChecks();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(log.Has("unknown status", LogLevel::Warning), c.warns);
  }
}

TEST_F(LocalSdkTest, AttributionConnectNamesTheStoreAndNeverTheKey) {
  const std::string key = "SECRETKEY0123456789ABCDEFGHIJKLM";
  std::string trace = data_.Path() + "/trace.jsonl";
  ASSERT_TRUE(Trace::Open(trace));
  LogRecorder log;
  LocalAttributionSdk attribution;
  AttributionClient& client = attribution.GetInstance(key);
  // Asking again with the same key must give the same client, not a second one.
  EXPECT_EQ(&attribution.GetInstance(key), &client);
  client.SetAppStoreType(AppStoreType::Android);
  client.Connect();
  Trace::Close();
  EXPECT_TRUE(log.Has("Attribution connect (Android store)"));
  std::string traced = ReadAll(trace);
  EXPECT_NE(traced.find("\"attribution\""), std::string::npos);
  EXPECT_EQ(traced.find(key), std::string::npos);
  // The key must stay out of the log at each of these levels, not just out of the connect message.
  for (auto level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    for (auto& line : log.At(level)) EXPECT_EQ(line.find(key), std::string::npos) << line;
  }
}

// Both stand-ins write what they are told about the audience to the log and the trace.
TEST_F(LocalSdkTest, TheAudienceGivenIsLoggedAndTraced) {
  std::string trace = data_.Path() + "/trace.jsonl";
  ASSERT_TRUE(Trace::Open(trace));
  LogRecorder log;
  const Audience children;
  sdk_.SetAudience(children);
  LocalAttributionSdk attribution;
  // Differs from the events SDK's audience in all three fields, so a mix-up between the two SDKs
  // would show in the lines below.
  attribution.GetInstance("KEY").SetAudience(Audience{false, false, AdContentRating::T});
  Trace::Close();
  EXPECT_TRUE(log.Has("Analytics: events SDK audience: " + children.Describe()));
  EXPECT_TRUE(log.Has("Analytics: attribution SDK audience: not child-directed"));
  std::vector<json> lines;
  for (auto& l : Lines(ReadAll(trace))) {
    json j = json::parse(l);
    if (j.value("kind", "") == "audience") lines.push_back(j);
  }
  // One line for each SDK, in the order of the calls above.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["sdk"], "events");
  EXPECT_EQ(lines[0]["childDirected"], true);
  EXPECT_EQ(lines[0]["underAgeOfConsent"], true);
  EXPECT_EQ(lines[0]["maxAdContentRating"], "G");
  EXPECT_EQ(lines[0]["advertisingId"], false);
  EXPECT_EQ(lines[1]["sdk"], "attribution");
  EXPECT_EQ(lines[1]["advertisingId"], true);
}

}  // namespace
}  // namespace platform
