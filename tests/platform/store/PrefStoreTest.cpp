/*
 * Exercises the preference store mainly through the prefs.json file it leaves behind: one store
 * sets values, then a second store on the same folder reads them, or the test parses the file
 * directly. The fixtures cover immediate writes and writes deferred to a commit, while the later
 * suites mostly plant a file first and check what Open keeps, moves aside and logs. Write failures
 * are provoked by a directory placed at prefs.json.tmp. Log lines are treated as part of the
 * behaviour, so several tests count them exactly.
 */
#include "platform/store/PrefStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/store/Printable.h"
#include "support/LogRecorder.h"
#include "support/ScratchFolder.h"

namespace platform {
namespace {

using testing::LogRecorder;
using testing::ScratchFolder;
using Json = nlohmann::json;

// Returns bare names without the folder, so a caller passes them to dir.Read or joins them with
// dir.
std::vector<std::string> CorruptFiles(const ScratchFolder& dir) {
  std::vector<std::string> out;
  for (auto& name : dir.List()) {
    // With start position 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    if (name.rfind("prefs.json.corrupt-", 0) == 0) out.push_back(name);
  }
  return out;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  for (auto& l : lines) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store.Open(dir.Path())); }

  // A second store on the same folder sees what is on disk.
  int ReopenedInt(const std::string& key, int def = -12345) {
    // The store is opened anew on each call, so nothing held in memory by the fixture's store can
    // hide a missing write. The unusual default, -12345, tells an absent key from a stored 0.
    PrefStore other;
    EXPECT_TRUE(other.Open(dir.Path()));
    return other.GetInt(key, def);
  }

  // Declared first so that it is destroyed last: a store writes its pending changes when it ends,
  // and the folder must still exist then.
  ScratchFolder dir;
  LogRecorder log;
  PrefStore store;
};

TEST_F(PrefStoreTest, ValuesSurviveReopen) {
  const std::vector<std::pair<std::string, int>> ints = {
      {"Coins", 0}, {"Fence", -1}, {"Max", INT_MAX}, {"Min", INT_MIN}, {"Shop_Fence_One", 1}};
  // These strings need escaping or careful lengths in JSON. The last one is built with length 3 so
  // that its inner NUL and the b after it are part of the value.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"Save", R"({"selectContentUniqueCount":2,"showInterUniqueCount":0})"},
      {"empty", ""},
      {"key with spaces", "line1\nline2\t\"quoted\"\\"},
      {"unicode ключ", "мёд 🐝"},
      {"nul", std::string("a\0b", 3)},
  };
  for (auto& [k, v] : ints) EXPECT_TRUE(store.SetInt(k, v)) << k;
  for (auto& [k, v] : strings) EXPECT_TRUE(store.SetString(k, v)) << k;

  PrefStore reopened;
  ASSERT_TRUE(reopened.Open(dir.Path()));
  for (auto& [k, v] : ints) {
    EXPECT_TRUE(reopened.HasKey(k)) << k;
    // The default 99 matches none of the stored numbers, so a lost value cannot pass as a kept
    // one.
    EXPECT_EQ(reopened.GetInt(k, 99), v) << k;
  }
  for (auto& [k, v] : strings) {
    EXPECT_TRUE(reopened.HasKey(k)) << k;
    EXPECT_EQ(reopened.GetString(k, "default"), v) << k;
  }
  EXPECT_FALSE(reopened.HasKey("Absent"));
  EXPECT_TRUE(log.At(LogLevel::Warning).empty());
  EXPECT_TRUE(log.At(LogLevel::Error).empty());
}

TEST_F(PrefStoreTest, FileIsTheDocumentedObject) {
  store.SetInt("Coins", 7);
  store.SetString("Save", "{}");
  Json doc = Json::parse(dir.Read("prefs.json"));
  // Both sides are parsed before comparing, so member order and spacing in the file do not matter,
  // but an extra or missing member does.
  EXPECT_EQ(doc, Json::parse(R"({"ints": {"Coins": 7}, "strings": {"Save": "{}"}})"));
  EXPECT_FALSE(dir.Exists("prefs.json.tmp"));
}

TEST_F(PrefStoreTest, DefaultsForAbsentKeysAndTypeMismatch) {
  EXPECT_EQ(store.GetInt("Coins"), 0);
  EXPECT_EQ(store.GetInt("Coins", 5), 5);
  EXPECT_EQ(store.GetString("Save", "none"), "none");

  store.SetString("Name", "12");
  store.SetInt("Count", 3);
  // The text 12 is not converted to a number, nor the number 3 to text: a key of the other type
  // reads as absent and gives the default.
  EXPECT_EQ(store.GetInt("Name", -1), -1);
  EXPECT_EQ(store.GetString("Count", "dflt"), "dflt");
}

TEST_F(PrefStoreTest, SettingTheOtherTypeReplacesTheValue) {
  store.SetString("K", "text");
  store.SetInt("K", 4);
  EXPECT_EQ(store.GetInt("K"), 4);
  // A key has one type at a time, so storing the number removed the text.
  EXPECT_EQ(store.GetString("K", "gone"), "gone");

  store.SetString("K", "back");
  // The reopened store shows that the file dropped the number as well; leaving both would give one
  // key two types on disk.
  PrefStore reopened;
  ASSERT_TRUE(reopened.Open(dir.Path()));
  EXPECT_EQ(reopened.GetString("K"), "back");
  EXPECT_EQ(reopened.GetInt("K", -1), -1);
}

TEST_F(PrefStoreTest, DeleteKeyAndDeleteAllAreStored) {
  store.SetInt("Coins", 10);
  store.SetInt("Fence", 2);
  store.SetString("Save", "{}");

  EXPECT_TRUE(store.DeleteKey("Coins"));
  EXPECT_TRUE(store.DeleteKey("Save"));
  // Deleting a key that was never stored counts as success.
  EXPECT_TRUE(store.DeleteKey("NeverThere"));
  EXPECT_FALSE(store.HasKey("Coins"));
  EXPECT_EQ(ReopenedInt("Coins"), -12345);
  EXPECT_EQ(ReopenedInt("Fence"), 2);

  EXPECT_TRUE(store.DeleteAll());
  EXPECT_FALSE(store.HasKey("Fence"));
  PrefStore reopened;
  ASSERT_TRUE(reopened.Open(dir.Path()));
  EXPECT_FALSE(reopened.HasKey("Fence"));
  EXPECT_FALSE(reopened.HasKey("Save"));
}

TEST_F(PrefStoreTest, RefusesTextThatIsNotUtf8) {
  store.SetString("Save", "good");
  // JSON text is UTF-8, and the byte 0xff never occurs in UTF-8. The value is refused before it
  // replaces the old one, which the read below still finds.
  EXPECT_FALSE(store.SetString("Save", "\xff\xfe bad"));
  // Keys are held to the same rule: 0xc3 starts a two-byte sequence whose second byte is missing.
  EXPECT_FALSE(store.SetInt("\xc3", 1));
  EXPECT_EQ(store.GetString("Save"), "good");
  EXPECT_FALSE(store.HasKey("\xc3"));
  EXPECT_FALSE(log.At(LogLevel::Error).empty());
  // Later writes still work and the file still parses.
  EXPECT_TRUE(store.SetInt("Coins", 1));
  EXPECT_EQ(ReopenedInt("Coins"), 1);
}

TEST_F(PrefStoreTest, WriteFailureKeepsValueLogsAndRetriesOnFlush) {
  store.SetInt("Coins", 1);
  // A folder where the temp file goes makes every write fail.
  std::filesystem::create_directory(dir / "prefs.json.tmp");

  // The result reports the failed write, not a refused value: memory already holds 2 while the
  // file keeps 1. A caller that sees false must not assume the old value is still in effect.
  EXPECT_FALSE(store.SetInt("Coins", 2));
  EXPECT_EQ(store.GetInt("Coins"), 2);
  EXPECT_TRUE(store.HasPendingWrite());
  auto errors = log.At(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(dir / "prefs.json"), std::string::npos) << errors[0];
  // The message must carry the system's reason as well as the path.
  EXPECT_NE(errors[0].find("Is a directory"), std::string::npos) << errors[0];
  EXPECT_EQ(ReopenedInt("Coins"), 1);

  // While the obstacle remains, Flush tries again and fails again; the change stays pending, so
  // the Flush after the removal can store it.
  EXPECT_FALSE(store.Flush());
  std::filesystem::remove(dir / "prefs.json.tmp");
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(store.HasPendingWrite());
  EXPECT_EQ(ReopenedInt("Coins"), 2);
}

TEST_F(PrefStoreTest, FlushWithNothingPendingWritesNothing) {
  store.SetInt("Coins", 3);
  // With the temp path blocked any write would fail, so success below shows that none was
  // attempted.
  std::filesystem::create_directory(dir / "prefs.json.tmp");
  EXPECT_TRUE(store.Flush());
  // Storing the value it already holds needs no write either.
  EXPECT_TRUE(store.SetInt("Coins", 3));
  EXPECT_TRUE(log.At(LogLevel::Error).empty());
}

TEST_F(PrefStoreTest, StaleTempFileIsIgnored) {
  store.SetInt("Coins", 5);
  // This is what a write cut off midway leaves behind. Open must take its values from prefs.json
  // alone, and the next write must replace the leftover rather than stumble over it.
  dir.Write("prefs.json.tmp", "{\"ints\": {\"Coi");
  PrefStore reopened;
  ASSERT_TRUE(reopened.Open(dir.Path()));
  EXPECT_EQ(reopened.GetInt("Coins"), 5);
  EXPECT_TRUE(reopened.SetInt("Coins", 6));
  EXPECT_EQ(ReopenedInt("Coins"), 6);
}

// Deferred writes: what a frame changes goes to disk in one whole file at its commit.
class PrefStoreDeferredTest : public PrefStoreTest {
 protected:
  void SetUp() override {
    // The base SetUp opens the store and must run first; from here on, changes reach the disk at a
    // commit.
    PrefStoreTest::SetUp();
    store.SetDeferred(true);
  }
  uint64_t Writes() const { return store.Stats().writes; }
};

TEST_F(PrefStoreDeferredTest, EveryChangeOfACommitGoesInOneWrite) {
  // A purchase: the coins it costs, the item bought and the slot that shows it, in one frame.
  ASSERT_TRUE(store.SetInt("Coins", 20));
  store.Commit();
  ASSERT_TRUE(store.WaitForWrites());
  // Taken after the first commit has finished, so the comparison below counts only the write of
  // the second one.
  const uint64_t before = Writes();

  EXPECT_TRUE(store.SetInt("Coins", 5));
  EXPECT_TRUE(store.SetInt("Shop_Fence_One", 1));
  EXPECT_TRUE(store.SetInt("Fence", 1));
  EXPECT_TRUE(store.SetString("Save", "{}"));
  EXPECT_TRUE(store.DeleteKey("Missing"));
  EXPECT_EQ(ReopenedInt("Coins"), 20) << "written before the commit";
  EXPECT_TRUE(store.HasPendingWrite());

  store.Commit();
  ASSERT_TRUE(store.WaitForWrites());
  EXPECT_EQ(Writes(), before + 1);
  // The count adds up over writes: the first commit stored one key, Coins, and the second stored
  // four, Coins, Shop_Fence_One, Fence and Save. Deleting the missing key adds nothing. The file
  // itself ends with four keys, not five.
  EXPECT_EQ(store.Stats().keys, 1u + 4u);
  EXPECT_FALSE(store.HasPendingWrite());
  Json doc = Json::parse(dir.Read("prefs.json"));
  EXPECT_EQ(doc["ints"], Json({{"Coins", 5}, {"Fence", 1}, {"Shop_Fence_One", 1}}));
  EXPECT_EQ(doc["strings"], Json({{"Save", "{}"}}));
  EXPECT_FALSE(dir.Exists("prefs.json.tmp"));
}

TEST_F(PrefStoreDeferredTest, CommitWithoutChangesWritesNothing) {
  // Nothing was ever set here, so there is no write to wait for and the wait reports success.
  store.Commit();
  EXPECT_TRUE(store.WaitForWrites());
  ASSERT_TRUE(store.SetInt("Coins", 3));
  store.Commit();
  ASSERT_TRUE(store.WaitForWrites());
  const uint64_t writes = Writes();
  // The value it already holds is no change.
  EXPECT_TRUE(store.SetInt("Coins", 3));
  store.Commit();
  EXPECT_TRUE(store.WaitForWrites());
  EXPECT_EQ(Writes(), writes);
}

TEST_F(PrefStoreDeferredTest, FailedWriteIsReportedAndWrittenByTheNextCommit) {
  std::filesystem::create_directory(dir / "prefs.json.tmp");
  // In deferred mode true means only that the change was accepted; the failure shows up later, in
  // WaitForWrites.
  ASSERT_TRUE(store.SetInt("Coins", 2));
  store.Commit();
  EXPECT_FALSE(store.WaitForWrites());
  EXPECT_TRUE(store.HasPendingWrite());
  auto errors = log.At(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Is a directory"), std::string::npos) << errors[0];
  // The very first write failed, so there is no prefs.json yet and the default comes back.
  EXPECT_EQ(ReopenedInt("Coins"), -12345);

  std::filesystem::remove(dir / "prefs.json.tmp");
  // No value was set since the failure. The commit still writes, because the failed change stayed
  // pending.
  store.Commit();
  EXPECT_TRUE(store.WaitForWrites());
  EXPECT_FALSE(store.HasPendingWrite());
  EXPECT_EQ(ReopenedInt("Coins"), 2);
}

TEST_F(PrefStoreDeferredTest, PendingChangesAreWrittenWhenLeavingDeferredOrTheStore) {
  // Flush, turning deferred writes off, and the end of the store each write what is pending.
  const std::vector<std::pair<std::string, std::function<void(std::unique_ptr<PrefStore>&)>>>
      cases = {
          {"flush", [](auto& s) { EXPECT_TRUE(s->Flush()); }},
          {"immediate", [](auto& s) { s->SetDeferred(false); }},
          {"destroyed", [](auto& s) { s.reset(); }},
      };
  // The value grows to 11, 12 and 13 over the three cases. The file still holds the number of the
  // case before, so the check ahead of each action can tell an early write from none.
  int value = 10;
  for (const auto& [name, end] : cases) {
    SCOPED_TRACE(name);
    auto other = std::make_unique<PrefStore>();
    ASSERT_TRUE(other->Open(dir.Path()));
    other->SetDeferred(true);
    ASSERT_TRUE(other->SetInt("Coins", ++value));
    EXPECT_NE(ReopenedInt("Coins"), value);
    end(other);
    EXPECT_EQ(ReopenedInt("Coins"), value);
  }
}

TEST_F(PrefStoreDeferredTest, ReopeningWaitsForTheWriteOfTheFolderBefore) {
  ScratchFolder second;
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(store.SetInt("Coins", i));
    store.Commit();
  }
  // Open has to finish the commits still under way for the old folder before it switches,
  // otherwise the last of the 20 values could be lost.
  ASSERT_TRUE(store.Open(second.Path()));
  EXPECT_EQ(ReopenedInt("Coins"), 20);
  // A late write must not land in the new folder either.
  EXPECT_FALSE(second.Exists("prefs.json"));
}

TEST_F(PrefStoreDeferredTest, TheFileIsAlwaysAWholeStateWhileCommitsRun) {
  // Each commit holds a pair of keys that must agree; a reader never finds them apart.
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  // A plain string is enough: only the reader thread writes it, and the main thread looks at it
  // after join.
  std::string failure;
  std::thread reader([&] {
    while (!done.load()) {
      std::string text = dir.Read("prefs.json");
      if (text.empty()) continue;
      // With false as the last argument, broken text gives a discarded value instead of an
      // exception, which would end the process if it left this thread.
      Json doc = Json::parse(text, nullptr, false);
      if (doc.is_discarded() || doc["ints"]["Coins"] != doc["ints"]["Paid"]) {
        failure = text;
        return;
      }
      ++reads;
    }
  });
  for (int i = 0; i < 300; ++i) {
    store.SetInt("Coins", i);
    store.SetInt("Paid", i);
    store.Commit();
    // Waiting on every third commit only mixes two situations: commits that may meet a write still
    // running, and commits that follow a finished one.
    if (i % 3 == 0) store.WaitForWrites();
  }
  EXPECT_TRUE(store.WaitForWrites());
  done = true;
  reader.join();
  EXPECT_EQ(failure, "");
  // Guards against an empty pass in which the reader never saw a file.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(ReopenedInt("Coins"), 299);
}

TEST(PrefStoreOpenTest, MissingFileStartsEmptyWithoutWarning) {
  ScratchFolder dir;
  LogRecorder log;
  PrefStore store;
  // Neither nested nor data exists yet. Open accepts that silently, and the folders must be there
  // by the first write.
  ASSERT_TRUE(store.Open(dir / "nested/data"));
  EXPECT_FALSE(store.HasKey("Coins"));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(store.SetInt("Coins", 1));
  EXPECT_TRUE(std::filesystem::exists(dir / "nested/data/prefs.json"));
}

TEST(PrefStoreOpenTest, WithoutAFolderValuesStayInMemoryAndIsReported) {
  ScratchFolder cwd;
  auto oldCwd = std::filesystem::current_path();
  // A store without a folder could fall back to a relative path, and the file would then appear in
  // the working folder. An empty scratch folder makes that visible.
  std::filesystem::current_path(cwd.Path());
  for (bool openEmpty : {false, true}) {
    SCOPED_TRACE(openEmpty ? "opened on \"\"" : "never opened");
    LogRecorder log;
    PrefStore store;
    if (openEmpty) {
      EXPECT_FALSE(store.Open(""));
    }
    // The result is false because nothing can be stored, yet the value is kept and can be read
    // back.
    EXPECT_FALSE(store.SetInt("Coins", 4));
    EXPECT_EQ(store.GetInt("Coins"), 4);
    EXPECT_FALSE(log.At(LogLevel::Error).empty());
  }
  // The working folder belongs to the whole process, so it must be restored. The loop above uses
  // only EXPECT checks, because a failing ASSERT would return before this line.
  std::filesystem::current_path(oldCwd);
  EXPECT_TRUE(cwd.List().empty()) << "wrote into the working folder";
}

// One broken file and a piece of the reason its warning must give. The bytes are a std::string
// because some cases contain NULs.
struct CorruptCase {
  const char* name;
  std::string bytes;
  const char* reasonPart;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class PrefStoreCorruptTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(PrefStoreCorruptTest, IsMovedAsideReportedAndStartsEmpty) {
  const auto& c = GetParam();
  ScratchFolder dir;
  dir.Write("prefs.json", c.bytes);
  LogRecorder log;
  PrefStore store;
  ASSERT_TRUE(store.Open(dir.Path()));

  EXPECT_FALSE(store.HasKey("Coins"));
  // Nothing could be kept, so no new prefs.json is written on opening; it appears with the first
  // SetInt below.
  EXPECT_FALSE(dir.Exists("prefs.json"));
  auto aside = CorruptFiles(dir);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(dir.Read(aside[0]), c.bytes);

  auto warnings = log.At(LogLevel::Warning);
  // One warning has to carry everything: the path, the name of the file kept aside and the reason.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(AnyContains(warnings, dir / "prefs.json")) << warnings[0];
  EXPECT_TRUE(AnyContains(warnings, aside[0])) << warnings[0];
  EXPECT_TRUE(AnyContains(warnings, c.reasonPart)) << warnings[0];
  EXPECT_TRUE(IsValidUtf8(warnings[0])) << "raw file bytes leaked into the log";

  // New values are stored; the file kept aside stays as it was.
  EXPECT_TRUE(store.SetInt("Coins", 9));
  EXPECT_EQ(dir.Read(aside[0]), c.bytes);
  PrefStore reopened;
  ASSERT_TRUE(reopened.Open(dir.Path()));
  EXPECT_EQ(reopened.GetInt("Coins"), 9);
}

// The cases fall into three groups by reason. Broken text gives a parse error; an array or number
// at the top is not an object, even 1e400, which overflows a double; and 70000 brackets exceed the
// depth limit. DeeplyNestedValue closes all its brackets, so it is well-formed JSON refused for
// its depth alone.
INSTANTIATE_TEST_SUITE_P(
    Files, PrefStoreCorruptTest,
    ::testing::Values(
        CorruptCase{"Truncated", R"({"ints": {"Coins": 12}, "strings": {"Sa)", "parse error"},
        CorruptCase{"Empty", "", "parse error"},
        CorruptCase{"BinaryGarbage", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01", 12),
                    "parse error"},
        CorruptCase{"ZeroFilled", std::string(64, '\0'), "parse error"},
        CorruptCase{"Array", R"([{"ints": {"Coins": 1}}])", "not an object"},
        CorruptCase{"Number", "42", "not an object"},
        CorruptCase{"HugeNumberAtTheTop", "1e400", "not an object"},
        CorruptCase{"DeeplyNested", std::string(70000, '['), "nested deeper than"},
        CorruptCase{
            "DeeplyNestedValue",
            R"({"ints": {"Coins": )" + std::string(70000, '[') + std::string(70000, ']') + "}}",
            "nested deeper than"},
        CorruptCase{"LongBrokenText", "{\"strings\": {\"Save\": \"" + std::string(1 << 20, 'x'),
                    "parse error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefStoreCorruptLogTest, TheReasonIsShortWhateverTheFileHolds) {
  // Each text puts about a million characters where a message might quote them: in a number, in an
  // unfinished string and in a key whose value has the wrong type.
  for (std::string bytes : {"{\"ints\": {\"Coins\": 1" + std::string(1 << 20, '0') + "e400}}",
                            "{\"strings\": {\"Save\": \"" + std::string(1 << 20, 'x'),
                            "{\"ints\": {\"" + std::string(1 << 20, 'k') + "\": \"5\"}}"}) {
    ScratchFolder dir;
    dir.Write("prefs.json", bytes);
    LogRecorder log;
    PrefStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    auto warnings = log.At(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // The limit covers the whole line, including the paths. On failure only the first 300
    // characters are printed.
    EXPECT_LT(warnings[0].size(), 1000u) << warnings[0].substr(0, 300);
  }
}

// Files that are JSON objects but hold some values that do not fit: those keys read as absent,
// every other key is kept, the file as it was is kept aside, and prefs.json is whole again.
struct BadValueCase {
  const char* name;
  std::string bytes;
  const char* reasonPart;
  // These two maps must list everything that survives, because the test compares their sizes with
  // the file as well as their values.
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;
};

void PrintTo(const BadValueCase& c, std::ostream* os) { *os << c.name; }

class PrefStoreBadValueTest : public ::testing::TestWithParam<BadValueCase> {};

TEST_P(PrefStoreBadValueTest, KeepsEveryGoodKeyAndTheFileAside) {
  const auto& c = GetParam();
  ScratchFolder dir;
  dir.Write("prefs.json", c.bytes);
  LogRecorder log;
  PrefStore store;
  ASSERT_TRUE(store.Open(dir.Path()));

  auto aside = CorruptFiles(dir);
  // Even one bad value causes the original to be set aside, since the rewritten prefs.json no
  // longer holds it.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(dir.Read(aside[0]), c.bytes);
  auto warnings = log.At(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(AnyContains(warnings, aside[0])) << warnings[0];
  EXPECT_TRUE(AnyContains(warnings, c.reasonPart)) << warnings[0];
  EXPECT_TRUE(log.At(LogLevel::Error).empty());

  // Used twice, on the store that repaired the file and on one that reopens the result.
  auto expectKept = [&](const PrefStore& s) {
    for (auto& [k, v] : c.ints) EXPECT_EQ(s.GetInt(k, -999), v) << k;
    for (auto& [k, v] : c.strings) EXPECT_EQ(s.GetString(k, "default"), v) << k;
  };
  expectKept(store);
  EXPECT_FALSE(store.HasKey("Bad"));
  EXPECT_EQ(store.GetInt("Bad", 77), 77) << "a bad value falls back to the default";

  // prefs.json already holds exactly what was kept, so a kill now loses nothing.
  Json doc = Json::parse(dir.Read("prefs.json"));
  // Equal sizes together with the values checked above leave no room for an extra key. If a member
  // is missing, operator[] yields null, whose size is 0, so a case that expects no strings passes
  // with or without that member.
  EXPECT_EQ(doc["ints"].size(), c.ints.size());
  EXPECT_EQ(doc["strings"].size(), c.strings.size());
  {
    // The outer recorder already holds the repair warning. A new one shows that the rewritten file
    // opens without a single line.
    LogRecorder again;
    PrefStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path()));
    expectKept(reopened);
    for (auto& line : again.Lines()) ADD_FAILURE() << "logged on reopening: " << line.text;
  }
  // The dropped key is free to be used again, and storing it leaves the file kept aside untouched.
  EXPECT_TRUE(store.SetInt("Bad", 3));
  EXPECT_EQ(dir.Read(aside[0]), c.bytes);
}

// The map and the JSON text below describe the same three values and must be changed together.
const std::map<std::string, int> kGoodInts = {{"Coins", 120}, {"Fence", 2}, {"House", 1}};
const char* kGoodIntsText = R"("Coins": 120, "Fence": 2, "House": 1)";

// Appends the bad entry after the good ones in the same object, so that a reader giving up at it
// would still be noticed. With "Bad": 1.5 the ints become Coins 120, Fence 2, House 1 and Bad 1.5,
// followed by a strings member that must survive too.
std::string WithInts(const std::string& bad) {
  return std::string(R"({"ints": {)") + kGoodIntsText + ", " + bad +
         R"(}, "strings": {"Save": "{}"}})";
}

// The numbers sit just past a limit: 4294967296 is 2^32 and would turn into 0 if cut to 32 bits,
// -2147483649 is one below INT_MIN, and 18446744073709551616 is one more than an unsigned 64-bit
// integer holds. In KeyWithTwoTypes the int is kept and the string dropped. ManyBadKeys has seven
// bad keys and expects "and 2 more", so the warning names five.
INSTANTIATE_TEST_SUITE_P(
    Files, PrefStoreBadValueTest,
    ::testing::Values(
        BadValueCase{"IntAsText", WithInts(R"("Bad": "5")"), "Bad", kGoodInts, {{"Save", "{}"}}},
        BadValueCase{"IntFraction", WithInts(R"("Bad": 1.5)"), "Bad", kGoodInts, {{"Save", "{}"}}},
        BadValueCase{
            "IntOutOfRange", WithInts(R"("Bad": 4294967296)"), "Bad", kGoodInts, {{"Save", "{}"}}},
        BadValueCase{
            "IntBelowRange", WithInts(R"("Bad": -2147483649)"), "Bad", kGoodInts, {{"Save", "{}"}}},
        BadValueCase{"IntPastUnsigned64",
                     WithInts(R"("Bad": 18446744073709551616)"),
                     "Bad",
                     kGoodInts,
                     {{"Save", "{}"}}},
        BadValueCase{
            "TooLargeForADouble", WithInts(R"("Bad": 1e400)"), "Bad", kGoodInts, {{"Save", "{}"}}},
        BadValueCase{
            "NegativeTooLarge", WithInts(R"("Bad": -1e400)"), "Bad", kGoodInts, {{"Save", "{}"}}},
        BadValueCase{
            "IntAsList", WithInts(R"("Bad": [1, [2]])"), "Bad", kGoodInts, {{"Save", "{}"}}},
        BadValueCase{"StringAsNumber",
                     R"({"ints": {"Coins": 9}, "strings": {"Bad": 3, "S": "x"}})",
                     "Bad",
                     {{"Coins", 9}},
                     {{"S", "x"}}},
        BadValueCase{"KeyWithTwoTypes",
                     R"({"ints": {"K": 1, "A": 2}, "strings": {"K": "x"}})",
                     "\"K\" is both",
                     {{"A", 2}, {"K", 1}},
                     {}},
        BadValueCase{"IntsNotObject",
                     R"({"ints": [1, 2], "strings": {"Save": "{}"}})",
                     "not an object",
                     {},
                     {{"Save", "{}"}}},
        BadValueCase{"UnknownMember",
                     R"({"Coins": 5, "ints": {"Fence": 2}})",
                     "unknown member",
                     {{"Fence", 2}},
                     {}},
        BadValueCase{"ManyBadKeys",
                     WithInts(R"("Bad": "a", "B2": "b", "B3": "c", "B4": "d",
                                                "B5": "e", "B6": "f", "B7": "g")"),
                     "and 2 more",
                     kGoodInts,
                     {{"Save", "{}"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefStoreAsideTest, UnreadableFileIsMovedAside) {
  ScratchFolder dir;
  // A directory in place of the file, and not an empty one, so the move has to take its contents
  // along.
  std::filesystem::create_directories(dir / "prefs.json/inner");
  LogRecorder log;
  PrefStore store;
  ASSERT_TRUE(store.Open(dir.Path()));
  auto aside = CorruptFiles(dir);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir / (aside[0] + "/inner")));
  EXPECT_TRUE(AnyContains(log.At(LogLevel::Warning), "Is a directory"));
  // With the directory gone from that path, a normal write can succeed.
  EXPECT_TRUE(store.SetInt("Coins", 1));
}

TEST(PrefStoreAsideTest, EarlierCorruptFileIsNeverOverwritten) {
  ScratchFolder dir;
  LogRecorder log;
  dir.Write("prefs.json", "first");
  PrefStore a;
  a.Open(dir.Path());
  // The second broken file is set aside moments after the first, so the chosen names must differ
  // even then.
  dir.Write("prefs.json", "second");
  PrefStore b;
  b.Open(dir.Path());

  auto aside = CorruptFiles(dir);
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents = {dir.Read(aside[0]), dir.Read(aside[1])};
  // The listing need not follow the order of the moves, so the contents are sorted before
  // comparing.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

TEST(PrefStoreAsideTest, ValidEdgeFilesAreNotCorrupt) {
  // Either member may be absent, surrounding white space is allowed, and -0 counts as a valid int.
  // None of these may cause a move or a log line.
  for (const char* text : {"{}", " {\"ints\": {}, \"strings\": {}}\n", "{\"ints\": {\"A\": -0}}"}) {
    ScratchFolder dir;
    dir.Write("prefs.json", text);
    LogRecorder log;
    PrefStore store;
    ASSERT_TRUE(store.Open(dir.Path()));
    EXPECT_TRUE(CorruptFiles(dir).empty()) << text;
    EXPECT_TRUE(log.Lines().empty()) << text;
  }
}

}  // namespace
}  // namespace platform
