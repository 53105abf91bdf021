// The game scene on every window shape children play on: each screen brought up as a child
// reaches it (title, hub, store mode, shop pages, coins panel, reward shop, offer, every stage of
// carrots and of eggs and their level ends), and every touch target on it checked: wholly inside
// the window, a finger wide, and, where the banner shows, clear of its strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "framework/BaseSceneManager.h"
#include "hub/FarmManager.h"
#include "hub/ShopManager.h"
#include "hub/X2CoinsScreen.h"
#include "minigames/fishing/FishList.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/app/Settings.h"
#include "platform/core/AssetFile.h"
#include "platform/core/PointerEventData.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/CollisionLayers.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "shell/CameraManager.h"
#include "shell/SceneHolder.h"
#include "shell/ShellFixture.h"
#include "shell/SoundManager.h"

namespace farm {
namespace {

using testing::ShellTest;

// Canvas pixels (of the 1080-pixel design height): the smallest touch target.
constexpr float kMinTarget = 150;

struct Shape {
  const char* name;
  int width, height;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

const Shape kShapes[] = {
    {"Tablet4by3", 1024, 768},  {"LargeTablet4by3", 2732, 2048}, {"Tablet16by10", 1280, 800},
    {"Phone16by9", 1920, 1080}, {"Phone19_5by9", 2340, 1080},    {"Phone20by9", 2400, 1080},
};

// Anything that takes a pointer event: a pointer handler on the object or an ancestor.
bool TakesTouches(const GameObject& object) {
  for (const GameObject* g = &object; g; g = g->Parent()) {
    for (const auto& c : g->Components()) {
      if (!c->Enabled()) continue;
      const Component* p = c.get();
      if (dynamic_cast<const IPointerDownHandler*>(p) ||
          dynamic_cast<const IPointerUpHandler*>(p) ||
          dynamic_cast<const IPointerClickHandler*>(p) ||
          dynamic_cast<const IBeginDragHandler*>(p) || dynamic_cast<const IDragHandler*>(p) ||
          dynamic_cast<const IEndDragHandler*>(p) || dynamic_cast<const IDropHandler*>(p)) {
        return true;
      }
    }
  }
  return false;
}

class ScreenShapesTest : public ShellTest, public ::testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    const char* assets = std::getenv("FARM_ASSETS");
    ASSERT_NE(assets, nullptr) << "FARM_ASSETS is set by the test main";
    SetAssetRoot(assets);
    std::string error;
    ASSERT_TRUE(Settings::Instance().Load(&error)) << error;
    // The collision layers, as the game names them at start (the eggs' layers).
    ASSERT_TRUE(CollisionLayers::LoadSettings(Settings::Instance(), &error)) << error;
    // No interstitials: they would stop the game clock until a grown-up closed them.
    ASSERT_TRUE(Settings::Instance().Override("ads.interstitialFill=0", &error)) << error;
    // Every mini-game's scene loaded at once, so that their screens can be brought up in turn.
    ASSERT_TRUE(Settings::Instance().Override("shell.eagerMiniGames=true", &error)) << error;
    ASSERT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
    Camera::SetScreenSize(GetParam().width, GetParam().height);
    GoLive();
    Physics2D::Install(scene());
    AnimationSystem::Install(scene());
    std::vector<LoadError> errors;
    ASSERT_TRUE(SceneLoader::LoadFile(scene(), "scenes/game.json", true, errors))
        << SceneLoader::FormatErrors(errors);
    scene().Go();
    holder = Find<SceneHolder>("Managers/SceneHolder");
    farmManager = Find<FarmManager>("MainScene/FarmManager");
    shop = Find<ShopManager>("MainScene/Shop");
    rewardShop = Find<ShopManager>("MainScene/RewardShop");
    offer = Find<X2CoinsScreen>("MainScene/X2CoinsScreen");
    carrots = Find<BaseSceneManager>("Carrots");
    eggs = Find<BaseSceneManager>("Eggs");
    milk = Find<BaseSceneManager>("Milk");
    ASSERT_TRUE(holder && farmManager && shop && rewardShop && offer && carrots && eggs && milk);
    strip_ = static_cast<float>(GetParam().height) * PlayArea::StripFraction();
    ASSERT_GT(strip_, 0) << "screen.bannerStrip";
  }
  template <typename T>
  T* Find(const std::string& path) {
    GameObject* g = scene().Find(path);
    return g ? g->GetComponent<T>() : nullptr;
  }

  // Checks every touch target under `roots` but not under `parked` (panels waiting out of view
  // for their turn), the inactive `extra` objects the screen shows by turns (the moles), and
  // every active UI button of the game.
  void CheckScreen(const std::string& screen, const std::vector<std::string>& roots,
                   bool bannerShows, const std::vector<std::string>& parked = {},
                   const std::vector<std::string>& extra = {}) {
    SCOPED_TRACE(screen);
    const Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    const float w = static_cast<float>(GetParam().width);
    const float h = static_cast<float>(GetParam().height);
    const float toCanvas = 1080.0f / h;
    int checked = 0;
    auto check = [&](const std::string& path, SDL_FRect r) {
      ++checked;
      std::ostringstream where;
      where << GetParam().name << " " << screen << ": " << path << " at [" << r.x << ", " << r.y
            << ", " << r.w << " x " << r.h << "] of " << w << "x" << h;
      EXPECT_GE(r.x, -0.5f) << where.str() << " reaches past the left edge";
      EXPECT_LE(r.x + r.w, w + 0.5f) << where.str() << " reaches past the right edge";
      EXPECT_GE(r.y, -0.5f) << where.str() << " reaches past the top edge";
      EXPECT_LE(r.y + r.h, h + 0.5f) << where.str() << " reaches past the bottom edge";
      if (bannerShows) {
        EXPECT_LE(r.y + r.h, h - strip_ + 0.5f) << where.str() << " lies under the banner";
      }
      EXPECT_GE(std::min(r.w, r.h) * toCanvas, kMinTarget - 0.5f)
          << where.str() << " is smaller than a finger";
    };
    auto checkCollider = [&](const Collider2D& c) {
      const Aabb2 b = c.Bounds();
      const Vector2 a = camera->WorldToWindowPixels({b.Min.x, b.Max.y, 0});
      const Vector2 z = camera->WorldToWindowPixels({b.Max.x, b.Min.y, 0});
      SDL_FRect r{a.x, a.y, z.x - a.x, z.y - a.y};
      // A drag surface or a backdrop wider or taller than the screen is no button.
      if (r.w > w || r.h > h) return;
      check(c.Owner().Path(), r);
    };
    auto isParked = [&](const std::string& path) {
      for (const std::string& p : parked) {
        if (path.rfind(p + "/", 0) == 0 || path == p) return true;
      }
      return false;
    };
    for (const std::string& path : roots) {
      GameObject* root = scene().Find(path);
      ASSERT_NE(root, nullptr) << path;
      for (Collider2D* c : root->GetComponentsInChildren<Collider2D>(false)) {
        if (c->Enabled() && TakesTouches(c->Owner()) && !isParked(c->Owner().Path())) {
          checkCollider(*c);
        }
      }
    }
    for (const std::string& path : extra) {
      GameObject* g = scene().Find(path);
      ASSERT_NE(g, nullptr) << path;
      Collider2D* c = g->GetComponent<Collider2D>();
      ASSERT_NE(c, nullptr) << path;
      if (!g->ActiveInHierarchy()) checkCollider(*c);
    }
    for (Button* b : scene().FindObjectsOfType<Button>()) {
      // The ad network's own views are its own.
      if (b->Owner().Path().rfind("TestAds", 0) == 0) continue;
      const UiRect* rect = b->Owner().GetComponent<UiRect>();
      ASSERT_NE(rect, nullptr) << b->Owner().Path();
      check(b->Owner().Path(), rect->WindowRect());
    }
    EXPECT_GT(checked, 0) << "nothing to touch on " << screen;
  }
  // The sprite's window rectangle lies above the banner strip.
  void CheckAboveBanner(const std::string& screen, const std::string& path) {
    auto* sprite = Find<SpriteRenderer>(path);
    ASSERT_NE(sprite, nullptr) << path;
    const float bottom = Camera::Main()->WorldToWindowPixels({0, sprite->Bounds().Min.y, 0}).y;
    EXPECT_LE(bottom, GetParam().height - strip_ + 0.5f)
        << GetParam().name << " " << screen << ": " << path << " is under the banner";
  }

  float strip_ = 0;
  SceneHolder* holder = nullptr;
  FarmManager* farmManager = nullptr;
  ShopManager* shop = nullptr;
  ShopManager* rewardShop = nullptr;
  X2CoinsScreen* offer = nullptr;
  BaseSceneManager* carrots = nullptr;
  BaseSceneManager* eggs = nullptr;
  BaseSceneManager* milk = nullptr;
};

TEST_P(ScreenShapesTest, EveryTouchTargetOfEveryScreenIsWholeReachableAndFingerSized) {
  RunFor(1.5);
  CheckScreen("title", {"Title"}, true);

  holder->OnPlayClick();
  RunFor(6);
  ASSERT_TRUE(scene().Find("MainScene")->ActiveInHierarchy());
  CheckScreen("hub", {"MainScene"}, true, {"MainScene/X2CoinsScreen"});

  farmManager->OnShopClick();
  RunFor(3.4);
  CheckScreen("store mode", {"MainScene/StoreMode", "MainScene/UI"}, true);
  farmManager->OnShopClick();
  RunFor(2.6);

  shop->ChangeContent(1);
  RunFor(2.1);
  ASSERT_TRUE(shop->IsShown());
  for (int page = 0; page < static_cast<int>(shop->Contents.size()); ++page) {
    shop->ShowContent(page);
    Frame();
    CheckScreen("shop page " + std::to_string(page), {"MainScene/Shop/Parent"}, false,
                {"MainScene/Shop/Parent/BuyCoinsScreen"});
  }
  shop->OpenBuyCoinsScreen();
  RunFor(1.2);
  CheckScreen("coins panel", {"MainScene/Shop/Parent/BuyCoinsScreen"}, false);
  shop->CloseBuyCoinsScreen();
  RunFor(2.8);
  shop->Close();
  RunFor(1.3);

  rewardShop->ChangeContent(0);
  RunFor(2.1);
  ASSERT_TRUE(rewardShop->IsShown());
  CheckScreen("reward shop", {"MainScene/RewardShop/Parent"}, false);
  rewardShop->Close();
  RunFor(1.3);

  offer->OpenX2CoinsScreen(7);
  RunFor(1.2);
  CheckScreen("offer", {"MainScene/X2CoinsScreen"}, false);
  offer->CloseX2CoinsScreen();
  RunFor(11);

  holder->OpenScene(ShopItemType::Carrot);
  RunFor(2.6 + 1.1);
  ASSERT_TRUE(carrots->Owner().ActiveInHierarchy());
  ASSERT_EQ(carrots->CurrentStageIndex(), 0);
  std::vector<std::string> moles;
  for (int i = 1; i <= 6; ++i) moles.push_back("Carrots/Holes/Hole" + std::to_string(i) + "/Mole");
  CheckScreen("carrots moles", {"Carrots"}, true, {}, moles);
  for (const char* stage : {"carrots sowing", "carrots watering", "carrots picking"}) {
    carrots->FinishStage();
    RunFor(2.5);
    CheckScreen(stage, {"Carrots"}, true);
  }
  carrots->FinishStage();
  RunFor(2.5);
  ASSERT_TRUE(carrots->IsLevelEnd());
  // The basket takes the carrots away: it is leaving, nothing is dropped on it any more.
  CheckScreen("level end", {"Carrots"}, true, {"Carrots/Basket"});
  CheckAboveBanner("level end", "Carrots/CharacterSpot/Character/Rabbit");
}

// The apple game's stages, opened from the hub as its produce would open it.
TEST_P(ScreenShapesTest, EveryTouchTargetOfTheAppleGameIsWholeReachableAndFingerSized) {
  auto* apples = Find<BaseSceneManager>("Apples");
  ASSERT_NE(apples, nullptr) << "apples is listed";
  RunFor(1.5);
  holder->OnPlayClick();
  RunFor(6);
  holder->OpenScene(ShopItemType::Apple);
  // The fade, then the hand bringing the shovel.
  RunFor(2.6 + 1.1 + 1.5);
  ASSERT_TRUE(apples->Owner().ActiveInHierarchy());
  ASSERT_EQ(apples->CurrentStageIndex(), 0);
  CheckScreen("apples digging", {"Apples"}, true);
  // Planting, feeding, watering, the ladybirds (the first wave landed), the apples (pickable).
  for (const char* stage :
       {"apples planting", "apples feeding", "apples watering", "apples ladybirds"}) {
    apples->FinishStage();
    RunFor(2.5);
    CheckScreen(stage, {"Apples"}, true);
  }
  apples->FinishStage();
  RunFor(4.5);
  CheckScreen("apples picking", {"Apples"}, true);
  apples->FinishStage();
  RunFor(2.5);
  ASSERT_TRUE(apples->IsLevelEnd());
  CheckScreen("apples level end", {"Apples"}, true, {"Apples/Basket"});
  CheckAboveBanner("apples level end", "Apples/CharacterSpot/Character/Girl");
}

// The tomato game's stages, opened from the hub as its produce would open it.
TEST_P(ScreenShapesTest, EveryTouchTargetOfTheTomatoGameIsWholeReachableAndFingerSized) {
  RunFor(1.5);
  holder->OnPlayClick();
  RunFor(6);
  auto* tomatoes = Find<BaseSceneManager>("Tomatoes");
  ASSERT_NE(tomatoes, nullptr) << "tomatoes is listed";
  holder->OpenScene(ShopItemType::Tomatoes);
  // The fade, then the hand bringing the shovel.
  RunFor(2.6 + 1.1 + 1.8);
  ASSERT_TRUE(tomatoes->Owner().ActiveInHierarchy());
  ASSERT_EQ(tomatoes->CurrentStageIndex(), 0);
  CheckScreen("tomatoes digging", {"Tomatoes"}, true);
  // Sowing, watering, the caterpillars (the first wave in), the tomatoes (pickable).
  const char* stages[] = {"tomatoes sowing", "tomatoes watering", "tomatoes caterpillars"};
  const double waits[] = {2.5, 2.5, 3.5};
  for (int i = 0; i < 3; ++i) {
    tomatoes->FinishStage();
    RunFor(waits[i]);
    CheckScreen(stages[i], {"Tomatoes"}, true);
  }
  tomatoes->FinishStage();
  RunFor(6.5);
  CheckScreen("tomatoes picking", {"Tomatoes"}, true);
  tomatoes->FinishStage();
  RunFor(2.5);
  ASSERT_TRUE(tomatoes->IsLevelEnd());
  CheckScreen("tomatoes level end", {"Tomatoes"}, true, {"Tomatoes/Basket"});
  CheckAboveBanner("tomatoes level end", "Tomatoes/CharacterSpot/Character/Grower");
}

// The honey game's stages, opened from the hub (its produce, as the shop opens it).
TEST_P(ScreenShapesTest, EveryTouchTargetOfTheHoneyGameIsWholeReachableAndFingerSized) {
  RunFor(1.5);
  holder->OnPlayClick();
  RunFor(6);
  auto* honey = Find<BaseSceneManager>("Honey");
  ASSERT_NE(honey, nullptr);
  holder->OpenScene(ShopItemType::Honey);
  RunFor(2.6 + 2);
  ASSERT_TRUE(honey->Owner().ActiveInHierarchy());
  ASSERT_EQ(honey->CurrentStageIndex(), 0);
  CheckScreen("honey bees", {"Honey"}, true);
  const char* stages[] = {"honey hives", "honey extractor", "honey close-up", "honey basket"};
  const double waits[] = {2.5, 2.5, 4, 3};
  for (int i = 0; i < 4; ++i) {
    honey->FinishStage();
    RunFor(waits[i]);
    CheckScreen(stages[i], {"Honey"}, true);
  }
  honey->FinishStage();
  RunFor(2.5);
  ASSERT_TRUE(honey->IsLevelEnd());
  CheckScreen("honey level end", {"Honey"}, true, {"Honey/Basket"});
  CheckAboveBanner("honey level end", "Honey/CharacterSpot/Character/Picture");
}

TEST_P(ScreenShapesTest, EveryTouchTargetOfTheFishingIsWholeReachableAndFingerSized) {
  RunFor(1.5);
  holder->OnPlayClick();
  RunFor(6);
  holder->OpenScene(ShopItemType::Fish);
  RunFor(2.6 + 1.1);
  auto* fishing = Find<BaseSceneManager>("Fishing");
  ASSERT_TRUE(fishing && fishing->Owner().ActiveInHierarchy());
  ASSERT_EQ(fishing->CurrentStageIndex(), 0);
  CheckScreen("fishing", {"Fishing"}, true);
  // A full list, as four catches leave it.
  auto* list = Find<FishList>("Fishing/Board/FishList");
  ASSERT_NE(list, nullptr);
  for (FishType type : {FishType::Red, FishType::Blue, FishType::Yellow, FishType::Red}) {
    list->MoveDown();
    RunFor(0.6);
    list->Add(type);
  }
  fishing->FinishStage();
  RunFor(2.5);
  CheckScreen("fishing basket", {"Fishing"}, true);
  fishing->FinishStage();
  RunFor(2.5);
  ASSERT_TRUE(fishing->IsLevelEnd());
  // The basket and the board leave: nothing is dragged or dropped any more.
  CheckScreen("fishing level end", {"Fishing"}, true, {"Fishing/Basket", "Fishing/Board"});
  CheckAboveBanner("fishing level end", "Fishing/CharacterSpot/Character/Cat");
}

// The eggs from the hub: the worms, the catching and the level end.
TEST_P(ScreenShapesTest, EveryTouchTargetOfTheEggsIsWholeReachableAndFingerSized) {
  RunFor(1.5);
  holder->OnPlayClick();
  RunFor(6);
  ASSERT_TRUE(scene().Find("MainScene")->ActiveInHierarchy());
  holder->OpenScene(ShopItemType::Eggs);
  RunFor(2.6 + 1.1);
  ASSERT_TRUE(eggs->Owner().ActiveInHierarchy());
  ASSERT_EQ(eggs->CurrentStageIndex(), 0);
  RunFor(0.5);
  ASSERT_NE(scene().Find("Eggs/WormSpawner/Worm"), nullptr) << "the first worm is up";
  CheckScreen("eggs worms", {"Eggs"}, true);
  eggs->FinishStage();
  // The basket is in; the first egg comes at 2 s (eggs take no touches of their own).
  RunFor(1.5);
  ASSERT_EQ(eggs->CurrentStageIndex(), 1);
  CheckScreen("eggs catching", {"Eggs"}, true);
  eggs->FinishStage();
  RunFor(2.5);
  ASSERT_TRUE(eggs->IsLevelEnd());
  CheckScreen("eggs level end", {"Eggs"}, true, {"Eggs/Basket"});
  CheckAboveBanner("eggs level end", "Eggs/CharacterSpot/Character/Chicken");
}

// The milk game from the hub: feeding, milking, carrying, bottling and the level end.
TEST_P(ScreenShapesTest, EveryTouchTargetOfTheMilkIsWholeReachableAndFingerSized) {
  RunFor(1.5);
  holder->OnPlayClick();
  RunFor(6);
  holder->OpenScene(ShopItemType::Milk);
  RunFor(2.6 + 1.1);
  ASSERT_TRUE(milk->Owner().ActiveInHierarchy());
  ASSERT_EQ(milk->CurrentStageIndex(), 0);
  CheckScreen("milk feeding", {"Milk"}, true);
  milk->FinishStage();
  RunFor(2.5);
  CheckScreen("milk milking", {"Milk"}, true, {}, {"Milk/Cow/Tap"});
  for (const char* stage : {"milk carrying", "milk bottling"}) {
    milk->FinishStage();
    RunFor(2.5);
    CheckScreen(stage, {"Milk"}, true);
  }
  milk->FinishStage();
  RunFor(2.5);
  ASSERT_TRUE(milk->IsLevelEnd());
  CheckScreen("milk level end", {"Milk"}, true, {"Milk/Table/Crate"});
  CheckAboveBanner("milk level end", "Milk/CharacterSpot/Character/Farmer");
}

// The sunflower game's stages: the tractor at its first stop, the hose, the ravens, the heads.
TEST_P(ScreenShapesTest, EveryTouchTargetOfTheSunflowerGameIsWholeReachableAndFingerSized) {
  RunFor(1.5);
  holder->OnPlayClick();
  RunFor(6);
  auto* sunflower = Find<BaseSceneManager>("Sunflower");
  ASSERT_NE(sunflower, nullptr);
  holder->OpenScene(ShopItemType::Sunflower);
  RunFor(2.6 + 1 + 3);
  ASSERT_TRUE(sunflower->Owner().ActiveInHierarchy());
  ASSERT_EQ(sunflower->CurrentStageIndex(), 0);
  CheckScreen("sunflower sowing", {"Sunflower"}, true);
  const char* stages[] = {"sunflower watering", "sunflower ravens", "sunflower heads"};
  const double waits[] = {2, 3, 7};
  for (int i = 0; i < 3; ++i) {
    sunflower->FinishStage();
    RunFor(waits[i]);
    CheckScreen(stages[i], {"Sunflower"}, true);
  }
  sunflower->FinishStage();
  RunFor(2.5);
  ASSERT_TRUE(sunflower->IsLevelEnd());
  CheckScreen("sunflower level end", {"Sunflower"}, true, {"Sunflower/Basket"});
  CheckAboveBanner("sunflower level end", "Sunflower/CharacterSpot/Character/Farmer");
}

TEST_P(ScreenShapesTest, EveryTouchTargetOfTheWoolGameIsWholeReachableAndFingerSized) {
  auto* wool = Find<BaseSceneManager>("Wool");
  ASSERT_NE(wool, nullptr);
  RunFor(1.5);
  holder->OnPlayClick();
  RunFor(6);
  holder->OpenScene(ShopItemType::Wool);
  RunFor(2.6 + 1.1 + 2.5);
  ASSERT_TRUE(wool->Owner().ActiveInHierarchy());
  ASSERT_TRUE(scene().Find("Wool/Clipper")->ActiveInHierarchy()) << "the first sheep stands";
  CheckScreen("wool shearing", {"Wool"}, true);
  wool->FinishStage();
  RunFor(3);
  CheckScreen("wool spinning", {"Wool"}, true);
  wool->FinishStage();
  RunFor(2.5);
  CheckScreen("wool basket", {"Wool"}, true);
  wool->FinishStage();
  RunFor(2.5);
  ASSERT_TRUE(wool->IsLevelEnd());
  CheckScreen("wool level end", {"Wool"}, true, {"Wool/Basket"});
  CheckAboveBanner("wool level end", "Wool/CharacterSpot/Character/Sheep");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapesTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Every scene the game runs wires the sound manager's five effect channels itself.
class SceneChannelsTest : public ShellTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SceneChannelsTest, WiresEffectChannelsZeroToFour) {
  const char* assets = std::getenv("FARM_ASSETS");
  ASSERT_NE(assets, nullptr);
  SetAssetRoot(assets);
  std::string error;
  ASSERT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
  std::vector<LoadError> errors;
  ASSERT_TRUE(SceneLoader::LoadFile(scene(), GetParam(), true, errors))
      << SceneLoader::FormatErrors(errors);
  auto managers = scene().FindObjectsOfType<SoundManager>(true);
  ASSERT_EQ(managers.size(), 1u);
  ASSERT_GE(managers[0]->AudioSources.size(), 5u);
  for (size_t i = 0; i < managers[0]->AudioSources.size(); ++i) {
    EXPECT_TRUE(managers[0]->AudioSources[i]) << "channel " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneChannelsTest,
                         ::testing::Values("scenes/game.json", "scenes/carrots/standalone.json",
                                           "scenes/honey/standalone.json",
                                           "scenes/sunflower/standalone.json",
                                           "scenes/wool/standalone.json",
                                           "scenes/hub/hub-alone.json",
                                           "scenes/analytics/play.json"),
                         [](const auto& info) {
                           std::string n = info.param;
                           n = n.substr(7, n.size() - 12);  // without "scenes/" and ".json"
                           std::replace(n.begin(), n.end(), '/', '_');
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
}  // namespace farm
