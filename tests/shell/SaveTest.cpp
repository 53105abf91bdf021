/*
 * Checks that the Save component keeps its record in the preference store, and that the preference
 * keys and flags have the expected text and meaning. Each store test opens the shared PrefStore on
 * a scratch folder, creates a Save, changes it, and then reads the folder through a second store
 * to see what reached the disk. Records are compared as exact text, so key order and spacing
 * matter as well as values. Tests that need an existing record must write it before the Save is
 * created.
 */
#include "shell/Save.h"

#include <gtest/gtest.h>

#include <set>

#include "ShellFixture.h"
#include "platform/store/PrefStore.h"
#include "shell/PrefKeys.h"

namespace farm {
namespace {

using testing::LogRecorder;
using testing::ScratchFolder;
using testing::ShellTest;

class SaveTest : public ShellTest {
 protected:
  // Opens the store before a test body can create a Save. data_ is declared further down but, as a
  // member, is already built when this body runs.
  SaveTest() { EXPECT_TRUE(PrefStore::Instance().Open(data_.Path())); }

  // A save component on a live scene's new object.
  Save* MakeSave(const std::string& name = "Save") {
    // The scene goes live only on the first call, so a test can make more objects in the same
    // scene.
    if (!scene().Live()) GoLive();
    return Make(name)->AddComponent<Save>();
  }
  // What a fresh store opened on the same folder reads: what is on disk.
  std::string StoredSave() {
    // A separate store has none of the shared one's memory, so a change that was only cached would
    // not show up here. The fallback text tells a missing key from an empty record.
    PrefStore reopened;
    EXPECT_TRUE(reopened.Open(data_.Path()));
    return reopened.GetString("Save", "<absent>");
  }

  ScratchFolder data_;
};

// With no stored record, creating the component is enough to write one; no change or quit is
// needed first.
TEST_F(SaveTest, FirstStartWritesTheDefaultsAtOnce) {
  ASSERT_FALSE(PrefStore::Instance().HasKey("Save"));
  Save* save = MakeSave();
  EXPECT_EQ(save->SelectContentUniqueCount(), 0);
  EXPECT_EQ(StoredSave(), R"({"selectContentUniqueCount":0,"showInterUniqueCount":0})");
}

TEST_F(SaveTest, ReadsTheStoredRecord) {
  PrefStore::Instance().SetString("Save",
                                  R"({"selectContentUniqueCount":3,"showInterUniqueCount":0})");
  Save* save = MakeSave();
  EXPECT_EQ(save->SelectContentUniqueCount(), 3);
}

TEST_F(SaveTest, SelectedContentUniqueStoresEachStep) {
  Save* save = MakeSave();
  save->SelectedContentUnique();
  save->SelectedContentUnique();
  EXPECT_EQ(save->SelectContentUniqueCount(), 2);
  EXPECT_EQ(StoredSave(), R"({"selectContentUniqueCount":2,"showInterUniqueCount":0})");
}

TEST_F(SaveTest, PauseResumeAndQuitRewriteTheRecord) {
  Save* save = MakeSave();
  for (int step = 0; step < 3; ++step) {
    // Set directly on the record, past the method that would store it, so only the notice that
    // follows can write it. The values 10, 11 and 12 differ, so a step that wrote nothing would
    // still show the previous number.
    save->saveObject.selectContentUniqueCount = 10 + step;
    if (step == 0) scene().SendApplicationPause(true);
    if (step == 1) scene().SendApplicationPause(false);
    if (step == 2) scene().SendApplicationQuit();
    EXPECT_EQ(StoredSave(), "{\"selectContentUniqueCount\":" + std::to_string(10 + step) +
                                ",\"showInterUniqueCount\":0}")
        << "step " << step;
  }
}

// The duplicate is destroyed while it is being added. After the pause notice the record must still
// show the first one's count of 1, so the duplicate has neither replaced it nor taken over as the
// instance.
TEST_F(SaveTest, ASecondSaveDestroysItselfAndWritesNothing) {
  Save* first = MakeSave("First");
  first->SelectedContentUnique();
  GameObject* second = Make("Second");
  second->AddComponent<Save>();
  EXPECT_TRUE(second->IsDestroyed());
  scene().SendApplicationPause(true);
  EXPECT_EQ(StoredSave(), R"({"selectContentUniqueCount":1,"showInterUniqueCount":0})");
  EXPECT_EQ(&Save::Instance(), first);
}

TEST_F(SaveTest, ChangeIsOnDiskWithoutAFlush) {
  Save* save = MakeSave();
  save->SelectedContentUnique();
  // No Flush, no quit notice: a kill now must not lose the change.
  EXPECT_FALSE(PrefStore::Instance().HasPendingWrite());
  EXPECT_EQ(StoredSave(), R"({"selectContentUniqueCount":1,"showInterUniqueCount":0})");
  // Coins follow the same rule as the record: the value is on disk as soon as the call returns.
  PrefKeys::WriteCoins(17);
  PrefStore reopened;
  ASSERT_TRUE(reopened.Open(data_.Path()));
  EXPECT_EQ(reopened.GetInt("Coins"), 17);
}

// Stored texts and what the record reads as. Readable ones keep what they give; unreadable
// ones start from the defaults, say so and store the defaults.
struct StoredCase {
  const char* name;
  std::string stored;
  bool readable;
  // The expected count after loading; for an unreadable record this is the default, 0.
  int count;
};

class SaveStoredTest : public SaveTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(SaveStoredTest, ReadsOrStartsFromDefaults) {
  const StoredCase& c = GetParam();
  PrefStore::Instance().SetString("Save", c.stored);
  // Starts recording before the Save exists, because the warning is given while the record is
  // being read.
  LogRecorder log;
  Save* save = MakeSave();
  EXPECT_EQ(save->SelectContentUniqueCount(), c.count);
  // The warning must appear exactly when the record is unreadable, so a needless warning fails
  // just as a missing one does.
  EXPECT_EQ(log.Has("starting from defaults", LogLevel::Warning), !c.readable);
  if (!c.readable) {
    EXPECT_EQ(StoredSave(), R"({"selectContentUniqueCount":0,"showInterUniqueCount":0})");
  } else {
    EXPECT_EQ(StoredSave(), c.stored) << "a readable record is left as stored";
  }
}

// One bad value spoils the whole record: the truncated text does contain a count of 2, yet it
// reads as 0. A missing or unknown key is no fault. The huge count, 99999999999, is beyond a
// 32-bit int, whose limit is 2147483647, and is refused rather than cut down to fit.
INSTANTIATE_TEST_SUITE_P(
    Records, SaveStoredTest,
    ::testing::Values(
        StoredCase{"Complete", R"({"selectContentUniqueCount":4,"showInterUniqueCount":0})", true,
                   4},
        StoredCase{"MissingKeysKeepDefaults", R"({"showInterUniqueCount":0})", true, 0},
        StoredCase{"UnknownKeysIgnored", R"({"selectContentUniqueCount":5,"extra":[1,2]})", true,
                   5},
        StoredCase{"Empty", "", false, 0}, StoredCase{"NotJson", "{selectContent", false, 0},
        StoredCase{"Truncated", R"({"selectContentUniqueCount":2)", false, 0},
        StoredCase{"NotAnObject", "[2,0]", false, 0},
        StoredCase{"TextCount", R"({"selectContentUniqueCount":"2"})", false, 0},
        StoredCase{"FractionalCount", R"({"selectContentUniqueCount":2.5})", false, 0},
        StoredCase{"HugeCount", R"({"selectContentUniqueCount":99999999999})", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A value of another type under the key is handled like unreadable text, and the int is replaced
// by the default record.
TEST_F(SaveTest, AnIntUnderTheSaveKeyStartsFromDefaults) {
  PrefStore::Instance().SetInt("Save", 3);
  LogRecorder log;
  Save* save = MakeSave();
  EXPECT_EQ(save->SelectContentUniqueCount(), 0);
  EXPECT_TRUE(log.Has("starting from defaults", LogLevel::Warning));
  EXPECT_EQ(StoredSave(), R"({"selectContentUniqueCount":0,"showInterUniqueCount":0})");
}

TEST_F(SaveTest, ReadBeforeCreationSeesTheStoredRecord) {
  PrefStore::Instance().SetString("Save", R"({"selectContentUniqueCount":2})");
  // The object is inactive, so the component has not woken when the count is read; the first read
  // has to fetch the record itself. Otherwise the next step would count from 0 and overwrite the
  // stored 2 with 1, not 3.
  auto* save = Make("Save", nullptr, false)->AddComponent<Save>();
  EXPECT_EQ(save->SelectContentUniqueCount(), 2);
  save->SelectedContentUnique();
  EXPECT_EQ(StoredSave(), R"({"selectContentUniqueCount":3,"showInterUniqueCount":0})");
}

// --- Preference keys ---

struct ShopKeyCase {
  ShopItemType type;
  int identifier;
  std::string key;
};

// Identifiers 0 to 4 are written as words and the larger ones tried here as digits, so 4 gives
// Four and 5 gives 5. Stored purchases are found by this text, so changing it would orphan them.
TEST(PrefKeysTest, ShopItemKeys) {
  const ShopKeyCase cases[] = {
      {ShopItemType::Fence, 0, "Shop_Fence_Zero"},
      {ShopItemType::Fence, 4, "Shop_Fence_Four"},
      {ShopItemType::FarmHay, 2, "Shop_FarmHay_Two"},
      {ShopItemType::House, 5, "Shop_House_5"},
      {ShopItemType::Road, 12, "Shop_Road_12"},
      {ShopItemType::Background, 1, "Shop_Background_One"},
      {ShopItemType::Carrot, 3, "Shop_Carrot_Three"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrefKeys::ShopItem(c.type, c.identifier), c.key);
  // The five words differ from each other and from any number's text.
  std::set<std::string> words;
  // A set drops duplicates, so a size of 5 proves that the words differ.
  for (int i = 0; i < 5; ++i) words.insert(PrefKeys::IdentifierText(i));
  EXPECT_EQ(words.size(), 5u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(words.count(std::to_string(i)), 0u);
}

// These keys are the bare slot names, without the prefix that shop items carry.
TEST(PrefKeysTest, FarmItemKeysAreTheSlotNames) {
  EXPECT_EQ(PrefKeys::FarmItem(FarmItemType::Background), "Background");
  EXPECT_EQ(PrefKeys::FarmItem(FarmItemType::Fence), "Fence");
  EXPECT_EQ(PrefKeys::FarmItem(FarmItemType::Road), "Road");
  EXPECT_EQ(PrefKeys::FarmItem(FarmItemType::Hay), "Hay");
  EXPECT_EQ(PrefKeys::FarmItem(FarmItemType::House), "House");
}

// A flag is on when its key exists and holds anything but 0, so a stored 2 counts as set just like
// the 1 that WriteFlag stores.
TEST_F(SaveTest, FlagsReadAsPresentAndNonZero) {
  const std::string key = PrefKeys::ShopTutorialState;
  EXPECT_FALSE(PrefKeys::ReadFlag(key)) << "absent";
  PrefStore::Instance().SetInt(key, 0);
  EXPECT_FALSE(PrefKeys::ReadFlag(key)) << "stored 0";
  PrefStore::Instance().SetInt(key, 2);
  EXPECT_TRUE(PrefKeys::ReadFlag(key));
  PrefKeys::WriteFlag(PrefKeys::ShopNotificationsState, true);
  // Reads through the literal key, which pins the text behind the constant as well as the stored
  // value.
  EXPECT_EQ(PrefStore::Instance().GetInt("shop_notifications_state"), 1);
  EXPECT_EQ(PrefKeys::ReadCoins(), 0) << "absent coins read as 0";
}

}  // namespace
}  // namespace farm
