/*
 * Runs a FarmManager in a live scene and compares the sprites and coin texts it shows with what
 * the preference store holds. MakeFarm builds the manager on an inactive object, so a test can
 * still change its fields or stored values; Wake then activates it and runs the first frame, in
 * which stored choices are read. After that the tests call SetItem or UpdateCoins and look at the
 * results. MakeFarm also sets the pointers that Wake and Shown dereference, so it has to come
 * first.
 */
#include <climits>

#include "HubFixture.h"
#include "platform/render/ParticleBurst.h"

namespace farm {
namespace {

using testing::HubTest;

// House has to stay last: MakeFarm adds the slots in this order, and one test removes the House
// slot with pop_back.
const FarmItemType kSlots[] = {FarmItemType::Background, FarmItemType::Fence, FarmItemType::Road,
                               FarmItemType::Hay, FarmItemType::House};

class FarmTest : public HubTest {
 protected:
  // The farm manager with the five slots (three sprites each) and two counters; its first frame
  // has not run yet.
  FarmManager* MakeFarm() {
    GameObject* root = Make("FarmManager", nullptr, false);
    farm = root->AddComponent<FarmManager>();
    for (FarmItemType type : kSlots) {
      // The same name serves as object name, sprite path and preference key, so choice 2 of Fence
      // is the sprite "hub/Fence2" and the stored value 2 under "Fence".
      const std::string name = FarmItemName(type);
      FarmItem item;
      item.Type = type;
      item.SpriteRenderer = Make(name)->AddComponent<SpriteRenderer>();
      for (int i = 0; i < 3; ++i)
        item.Sprites.push_back(SpriteRef("hub/" + name + std::to_string(i)));
      farm->FarmItems.push_back(item);
    }
    hubCoins = MakeText("HubCoins");
    shopCoins = MakeText("ShopCoins");
    farm->MainSceneCoinsText = hubCoins;
    farm->CurrentCoinsText = shopCoins;
    // A shop that stays closed: choosing a decoration closes it.
    auto* shop = Make("Shop")->AddComponent<ShopManager>();
    shop->Parent = &Make("ShopParent", nullptr, false)->GetTransform();
    farm->ShopManager = shop;
    return farm;
  }
  void Wake() {
    farm->Owner().SetActive(true);
    Frame();
  }
  std::string Shown(FarmItemType type) { return farm->Slot(type)->SpriteRenderer->Sprite.Name(); }

  FarmManager* farm = nullptr;
  TextRenderer* hubCoins = nullptr;
  TextRenderer* shopCoins = nullptr;
};

TEST_F(FarmTest, FirstStartShowsTheDefaultsStoresThemAndShowsNoCoins) {
  MakeFarm();
  Wake();
  for (FarmItemType type : kSlots) {
    const std::string name = FarmItemName(type);
    EXPECT_EQ(Shown(type), "hub/" + name + "0") << name;
    // Pref returns -1 for a missing key, so 0 proves that the default was really written.
    EXPECT_EQ(Pref(name), 0) << name;
  }
  EXPECT_EQ(hubCoins->Text, "0");
  EXPECT_EQ(shopCoins->Text, "0");
  EXPECT_EQ(Pref("Coins"), 0);
}

struct StoredCase {
  // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  int stored;
  int shown;
};

class StoredChoiceTest : public FarmTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredChoiceTest, EachSlotShowsItsStoredChoice) {
  const StoredCase& c = GetParam();
  for (FarmItemType type : kSlots) PrefStore::Instance().SetInt(FarmItemName(type), c.stored);
  MakeFarm();
  Wake();
  for (FarmItemType type : kSlots) {
    const std::string name = FarmItemName(type);
    EXPECT_EQ(Shown(type), "hub/" + name + std::to_string(c.shown)) << name;
    EXPECT_EQ(farm->Slot(type)->CurrentSpriteIndex, c.shown) << name;
    EXPECT_EQ(Pref(name), c.shown) << name << ": the fallback is stored back";
  }
}

// Three sprites give the valid indexes 0 to 2: 2 is kept, while 3, the first one past the end, and
// -4 both fall back to 0.
INSTANTIATE_TEST_SUITE_P(Slots, StoredChoiceTest,
                         ::testing::Values(StoredCase{"second", 1, 1}, StoredCase{"last", 2, 2},
                                           StoredCase{"past_the_sprites", 3, 0},
                                           StoredCase{"negative", -4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FarmTest, UpdateCoinsStoresAndShowsTheBalanceOnEveryCounterThatIsSet) {
  MakeFarm();
  // Cleared before the first frame, which would otherwise write "0" into the text and break the
  // check for an empty string below.
  farm->CurrentCoinsText.Reset();  // a counter may be empty
  Wake();
  testing::LogRecorder log;
  farm->CurrentCoins = 37;
  farm->UpdateCoins();
  EXPECT_EQ(Pref("Coins"), 37);
  EXPECT_EQ(hubCoins->Text, "37");
  EXPECT_EQ(shopCoins->Text, "") << "not a counter of the farm any more";
  EXPECT_TRUE(log.Has("Update Coins"));
}

TEST_F(FarmTest, SetItemPutsTheDecorationOnItsSlotAndSparklesASecondLater) {
  MakeFarm();
  GameObject* spark = Make("Sparkle", nullptr, false);
  spark->AddComponent<ParticleBurst>();
  farm->ParticleTemplate = &spark->GetTransform();
  Wake();
  GameObject* spot = Make("Spot");
  spot->GetTransform().SetPosition({3, -0.5f, 4});
  farm->Slot(FarmItemType::Fence)->ParticlesPositions.push_back(&spot->GetTransform());
  // Passing true includes inactive objects, so the inactive template is counted as well: 1 means
  // no copy exists, 2 means one does.
  auto bursts = [this] { return scene().FindObjectsOfType<ParticleBurst>(true); };

  farm->SetItem(FarmItemType::Fence, 2);
  EXPECT_EQ(Shown(FarmItemType::Fence), "hub/Fence2");
  EXPECT_EQ(Pref("Fence"), 2);
  RunFor(0.9);
  EXPECT_EQ(bursts().size(), 1u) << "nothing before a second";
  EXPECT_NE(OnUi0(), "MagicShort");
  RunFor(0.2);
  EXPECT_EQ(ClipOn(sounds->AudioSources[0]), "MagicShort");
  ASSERT_EQ(bursts().size(), 2u) << "one sparkle per spot";
  ParticleBurst* copy = bursts()[0]->GetGameObject() == spark ? bursts()[1] : bursts()[0];
  EXPECT_TRUE(copy->Owner().ActiveSelf());
  // The copy takes x and y from the spot, but its z is -8 and not the spot's 4.
  EXPECT_EQ(copy->GetTransform().Position(), (Vector3{3, -0.5f, -8}));
  // This ends 4.2 s after SetItem (0.9 + 0.2 + 3.1), just past the 1 s delay plus the copy's 3 s
  // of life.
  RunFor(3.1);
  EXPECT_EQ(bursts().size(), 1u) << "destroyed 3 s later";
}

TEST_F(FarmTest, SetItemIsIgnoredWhileInputIsBlockedOrForASlotThatIsMissing) {
  MakeFarm();
  farm->FarmItems.pop_back();  // no House slot
  Wake();
  GameManager::BlockInput();
  farm->SetItem(FarmItemType::Fence, 1);
  EXPECT_EQ(Shown(FarmItemType::Fence), "hub/Fence0");
  // Without this the House call below would be ignored because of the block, and the missing slot
  // would go untested.
  GameManager::UnblockInput();
  farm->SetItem(FarmItemType::House, 1);
  EXPECT_FALSE(PrefStore::Instance().HasKey("House"));
}

}  // namespace
}  // namespace farm
