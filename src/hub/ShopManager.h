#pragma once
#include <string>
#include <vector>

#include "shell/SharedTypes.h"

namespace farm {

class AnimationCurveBehaviour;
class Disolve;
class FarmManager;
class SceneHolder;
class ShopItem;
class ShopNotifications;
class ShopScroll;

// A shop panel over the farm hub with content pages of items, and the coins panel that slides
// in when the balance is too low. Also owns the balance operations (AddCoins and the rewarded
// coin grant). Sits on an object that stays active; Parent is the part that is shown.
class ShopManager : public Component {
 public:
  static constexpr float _contentOffset = 2.5f;

  Handle<FarmManager> farmManager;
  Handle<farm::SceneHolder> SceneHolder;
  Handle<AnimationCurveBehaviour> Shop;
  Handle<Disolve> Background;
  // Optional, with BuyCoinsScreen: a shop without a coins panel (the reward shop) has neither.
  Handle<Disolve> BuyCoinsScreenBackground;
  // Optional: drag scrolling of the pages; the arrow buttons work without it.
  Handle<farm::ShopScroll> ShopScroll;
  std::vector<Handle<platform::Transform>> Contents;
  Handle<platform::Transform> Parent;
  Handle<platform::Transform> Container;
  // Optional: the coins panel (see BuyCoinsScreenBackground).
  Handle<AnimationCurveBehaviour> BuyCoinsScreen;
  Handle<ShopNotifications> shopNotifications;

  void BuyItem(ShopItem* item);
  void AddCoins(int count);
  // The rewarded-ad coin offer was watched: 100 coins, the shop closes, the main shop opens on
  // the page asked for last 2 s later.
  void Get100Coins();
  // A reward with the amount as decimal text; anything else is logged and ignored.
  void OnRewarded(bool _isRewarded, const std::string& _key, const std::string& _value);
  void ResetCoins();
  // Opens the shop on page `index`; pages past the list are ignored.
  void ChangeContent(int index);
  Routine OpenWithDelay(float delay, int content);
  void _OpenWithDelay(float delay, int content);
  // Refused while input is blocked, while opening, and once the road has left the hub (the scene
  // holder's HubLeft): a delayed open must not bring the shop over another screen.
  void Open();
  void Close();
  // Hides the shop at once, coins panel and dims included, and ends its sequences: the road
  // leaves the hub behind a full cover.
  void HideNow();
  void OpenBuyCoinsScreen();
  void CloseBuyCoinsScreen();
  void MoveLeft();
  void MoveRight();
  void OnEndDrag();
  // Shows page `index` at once (the page tabs).
  void ShowContent(int index);

  bool IsOpening() const { return _isOpening; }
  bool IsClosing() const { return _isClosing; }
  bool IsBuyCoinsScreenOpen() const { return _isBuyCoinsScreenOpen; }
  bool IsShown() const;
  int CurrentContentIndex() const { return _currentContentIndex; }
  // Whether a produce item of `type` opens anything: its mini-game is in the scene holder's list.
  bool IsProduceListed(ShopItemType type) const;
  // Produce whose mini-game is not listed is not offered: its item is hidden and the offered
  // ones close up on the produce pages (each page's row centred, its spacing kept); produce
  // pages left empty at the end of Contents go. Runs on the first frame and on every opening.
  void ShowListedProduce();

  void Start() override;

  static void Describe(Schema<ShopManager>& s);

 private:
  void End(int _countMoney);
  Routine Opening();
  Routine Closing(bool deactivate);
  Routine CoinsOpening();
  Routine CoinsClosing();
  Routine MoveToPage(int index);
  void MoveByIndex();
  void ShowOnly(int index);
  // Opens the mini-game of the produce; false when none opens. `price` is given back if its
  // scene cannot be loaded after all.
  bool BuyProduce(ShopItemType type, int price);
  void OpenWithDelayCall(int content) { _OpenWithDelay(1, content); }
  void SetCoinsDimmed(bool visible);

  bool _isOpening = false;
  bool _isClosing = false;
  int _currentContentIndex = 0;
  bool _isBuyCoinsScreenOpen = false;
  RoutineHandle pageMove_;
  // Where each produce item was laid out in the scene: its page and its place on it.
  struct ProducePlace {
    Handle<ShopItem> item;
    Handle<platform::Transform> page;
    Vector3 at;
  };
  std::vector<ProducePlace> producePlaces_;
};

}  // namespace farm
