/*
 * Drives the data folder through its public calls and checks the result on the real file system:
 * the directory is created, names cannot lead out of it, and a write replaces a whole file or
 * changes nothing. The folder is shared state reached without an object, so the fixture points it
 * at a fresh scratch directory before each test, and a test that calls Set again moves it for its
 * remaining lines. Failures are checked through return values and recorded error lines.
 */
#include "platform/store/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/LogRecorder.h"
#include "support/ScratchFolder.h"

namespace platform {
namespace {

using testing::LogRecorder;
using testing::ScratchFolder;

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(DataFolder::Set(dir / "data")); }

  ScratchFolder dir;
  LogRecorder log;
};

TEST_F(DataFolderTest, SetCreatesTheFolderAndPathHasNoTrailingSlash) {
  ScratchFolder other;
  ASSERT_TRUE(DataFolder::Set(other / "a/b/c/"));
  EXPECT_TRUE(std::filesystem::is_directory(other / "a/b/c"));
  EXPECT_EQ(DataFolder::Path(), other / "a/b/c");
  EXPECT_EQ(DataFolder::FilePath("prefs.json"), other / "a/b/c/prefs.json");
}

TEST_F(DataFolderTest, SetFailsWhenAFileIsInTheWay) {
  dir.Write("file", "x");
  EXPECT_FALSE(DataFolder::Set(dir / "file"));
  // A failed Set also drops the folder that SetUp had chosen, so the write below is refused
  // instead of landing in data.
  EXPECT_EQ(DataFolder::Path(), "");
  EXPECT_EQ(DataFolder::FilePath("prefs.json"), "");
  EXPECT_FALSE(DataFolder::WriteFileAtomic("prefs.json", "x"));
  EXPECT_FALSE(log.At(LogLevel::Error).empty());
}

TEST_F(DataFolderTest, NamesThatCouldLeaveTheFolderAreRefused) {
  struct Case {
    std::string name;
    bool valid;
  };
  // Two dots are refused anywhere, even in x..y where they are no path component. The last name is
  // built with length 3, since a plain C string would end at the NUL and become the valid name a.
  const std::vector<Case> cases = {
      {"prefs.json", true},
      {"crossptemp.mp4", true},
      {".hidden", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../prefs.json", false},
      {"a/b", false},
      {"/etc/passwd", false},
      {"a\\b", false},
      {"..\\x", false},
      {"x..y", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    // Without this, the error line of one refused name would fail the log check of a valid name
    // after it.
    log.Clear();
    EXPECT_EQ(DataFolder::IsValidName(c.name), c.valid);
    std::string path = DataFolder::FilePath(c.name);
    EXPECT_EQ(path.empty(), !c.valid);
    EXPECT_EQ(log.At(LogLevel::Error).empty(), c.valid);
    EXPECT_EQ(DataFolder::WriteFileAtomic(c.name, "bytes"), c.valid);
  }
  // Nothing was written beside the data folder.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"data"});
}

TEST_F(DataFolderTest, WriteReadDelete) {
  EXPECT_EQ(DataFolder::ReadFile("crossptemp.mp4"), std::nullopt);
  std::string big(100000, 'v');
  // The NUL at index 5 shows that contents go by length; C string handling would keep only 5
  // bytes.
  big[5] = '\0';
  ASSERT_TRUE(DataFolder::WriteFileAtomic("crossptemp.mp4", big));
  EXPECT_EQ(DataFolder::ReadFile("crossptemp.mp4"), big);

  // A shorter write replaces the whole file, leaving no temp file.
  ASSERT_TRUE(DataFolder::WriteFileAtomic("crossptemp.mp4", "short"));
  EXPECT_EQ(DataFolder::ReadFile("crossptemp.mp4"), "short");
  EXPECT_EQ(dir.Read("data/crossptemp.mp4"), "short");
  EXPECT_FALSE(dir.Exists("data/crossptemp.mp4.tmp"));

  EXPECT_TRUE(DataFolder::DeleteFile("crossptemp.mp4"));
  EXPECT_FALSE(dir.Exists("data/crossptemp.mp4"));
  // Deleting a file that is already gone succeeds and logs no error.
  EXPECT_TRUE(DataFolder::DeleteFile("crossptemp.mp4"));
  EXPECT_TRUE(log.At(LogLevel::Error).empty());
}

TEST_F(DataFolderTest, FailedWriteLeavesTheOldFileAndIsLogged) {
  ASSERT_TRUE(DataFolder::WriteFileAtomic("a.bin", "old"));
  // A directory on the temp path makes the write fail before a.bin is replaced.
  std::filesystem::create_directory(dir / "data/a.bin.tmp");
  EXPECT_FALSE(DataFolder::WriteFileAtomic("a.bin", "new"));
  EXPECT_EQ(DataFolder::ReadFile("a.bin"), "old");
  auto errors = log.At(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(dir / "data/a.bin"), std::string::npos) << errors[0];
}

TEST_F(DataFolderTest, UnreadableFileIsLogged) {
  // A directory exists but cannot be read as a file, so this is a logged failure, unlike the
  // absent file in WriteReadDelete.
  std::filesystem::create_directory(dir / "data/folder");
  EXPECT_EQ(DataFolder::ReadFile("folder"), std::nullopt);
  EXPECT_FALSE(log.At(LogLevel::Error).empty());
}

}  // namespace
}  // namespace platform
