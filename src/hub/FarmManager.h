#pragma once
#include <vector>

#include "platform/render/SpriteRef.h"
#include "shell/SharedTypes.h"

namespace platform {
class LineRenderer;
class SpriteRenderer;
class TextRenderer;
}  // namespace platform

namespace farm {

class AnimationCurveBehaviour;
class SceneHolder;
class ShopManager;
class ShopNotifications;

// One decoration slot of the farm: shows the sprite chosen in the shop, remembered under the
// slot's name, and its shop icon for the store mode.
struct FarmItem {
  FarmItemType Type = FarmItemType::Background;
  Handle<platform::SpriteRenderer> SpriteRenderer;
  // Index 0 is the default.
  std::vector<SpriteRef> Sprites;
  int CurrentSpriteIndex = 0;
  std::vector<Handle<platform::Transform>> ParticlesPositions;
  SpriteRef Icon;
  // Optional: without it the slot has no store-mode icon. Its object carries the icon's curve
  // animation and line renderer.
  Handle<platform::SpriteRenderer> IconSpriteRenderer;

  // First frame: takes the icon's parts, shows the stored choice, hides the icon.
  void Initialize();
  // An index past the sprites falls back to 0. Shows and stores the choice.
  void SetItem(int index);
  void ShowIcon();
  void HideIcon();
  // Joins the icon to its start with the line while the icon flies out.
  Routine UpdateLineRenderer();

  AnimationCurveBehaviour* IconAnimation() const;

  static void Describe(Schema<FarmItem>& s);

 private:
  Handle<AnimationCurveBehaviour> _animationCurveBehaviour;
  Handle<platform::LineRenderer> _iconLineRenderer;
  Handle<platform::Transform> _currentIconTransform;
  Vector3 _iconStartPosition{};
  float _moveTime = 0;
};

// The farm hub: the coin balance and its counters, the five decoration slots, the store mode
// (slot icons instead of the character), and which shop a page request opens.
class FarmManager : public Component {
 public:
  Handle<platform::Transform> ParticleTemplate;
  Handle<farm::SceneHolder> SceneHolder;
  Handle<farm::ShopManager> ShopManager;
  Handle<farm::ShopManager> RewardShopManager;
  std::vector<FarmItem> FarmItems;
  Handle<platform::SpriteRenderer> ShopButtonSpriteRenderer;
  SpriteRef ShopSprite;
  SpriteRef BearSprite;
  // Optional, each: the balance counters of the shop, the hub and the reward shop.
  Handle<platform::TextRenderer> CurrentCoinsText;
  Handle<platform::TextRenderer> MainSceneCoinsText;
  Handle<platform::TextRenderer> RewardShopCoins;
  Handle<ShopNotifications> shopNotifications;
  // The balance; loaded by the scene holder when it wakes.
  int CurrentCoins = 0;
  int rewardOpened = 0;
  int contentToOpenAfterReward = 0;

  // Stores the balance and shows it on every counter.
  void UpdateCoins();
  // A decoration was bought: puts it on its slot, closes the shop, sparkles. Ignored while
  // input is blocked.
  void SetItem(FarmItemType type, int index);
  void OnShopClick();
  void OpenStoreMode();
  void HideStoreMode();
  // The store mode's view gives way to the character at once, for a caller already behind a full
  // cover (a second fade there would snap the cover clear).
  void HideStoreModeView();
  void OnRewardShopClick(int content);
  void OpenShopAfterReward();
  // Waits 2 s, then opens the main shop on the page asked for last.
  Routine OpenShop();
  void OnCoinsClick();
  // The road leaves the hub: a shop opening still waiting is dropped and both shops are hidden
  // at once (called behind the full cover).
  void HideShops();

  bool IsStoreModeOpen() const { return _isOpen; }
  FarmItem* Slot(FarmItemType type);

  void Start() override;

  static void Describe(Schema<FarmManager>& s);

 private:
  Routine Sparkles(FarmItem* item);
  Routine OpenAfter(Handle<farm::ShopManager> shop, float delay, int content);
  // The coins page at once in the store mode, else a second later.
  void OpenCoinsPage(farm::ShopManager& shop);
  void StartFadeWith(std::function<void()> action);
  void ShowStoreModeView(bool show);

  bool _isOpen = false;
  bool storeViewShown_ = false;
  // The delayed opening of a shop still waiting (coin counter, reward shop, after the rewarded
  // coins); a new one replaces it.
  RoutineHandle pendingOpen_;
};

}  // namespace farm
