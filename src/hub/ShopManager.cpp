#include "hub/ShopManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "hub/FarmManager.h"
#include "hub/HubServices.h"
#include "hub/ShopItem.h"
#include "hub/ShopNotifications.h"
#include "hub/ShopScroll.h"
#include "platform/core/MainThread.h"
#include "platform/core/Trace.h"
#include "platform/core/TypeRegistry.h"
#include "shell/Character.h"
#include "shell/Fade.h"
#include "shell/GameManager.h"
#include "shell/SceneHolder.h"
#include "toolkit/AnimationCurveBehaviour.h"
#include "toolkit/Disolve.h"

namespace farm {

FARM_REGISTER_COMPONENT(ShopManager);

namespace {
Routine SendHome(Handle<Character> character, float delay);
// The purchase sounds play on an effect channel of their own: the shop's open and close sounds
// (channel 0) follow a purchase at once and would cut them off.
constexpr int kPurchaseSoundChannel = 4;
}  // namespace

void ShopManager::Describe(Schema<ShopManager>& s) {
  using Self = ShopManager;
  s.Field("farmManager", &Self::farmManager).Required();
  s.Field("SceneHolder", &Self::SceneHolder).Required();
  s.Field("Shop", &Self::Shop).Required();
  s.Field("Background", &Self::Background).Required();
  s.Field("BuyCoinsScreenBackground", &Self::BuyCoinsScreenBackground);
  s.Field("ShopScroll", &Self::ShopScroll);
  s.Field("Contents", &Self::Contents).Required();
  s.Field("Parent", &Self::Parent).Required();
  s.Field("Container", &Self::Container).Required();
  s.Field("BuyCoinsScreen", &Self::BuyCoinsScreen);
  s.Field("shopNotifications", &Self::shopNotifications).Required();
  s.Method("AddCoins", &Self::AddCoins);
  s.Method("Get100Coins", &Self::Get100Coins);
  s.Method("ResetCoins", &Self::ResetCoins);
  s.Method("ChangeContent", &Self::ChangeContent);
  s.Method("OpenWithDelay", &Self::OpenWithDelayCall);
  s.Method("Open", &Self::Open);
  s.Method("Close", &Self::Close);
  s.Method("OpenBuyCoinsScreen", &Self::OpenBuyCoinsScreen);
  s.Method("CloseBuyCoinsScreen", &Self::CloseBuyCoinsScreen);
  s.Method("MoveLeft", &Self::MoveLeft);
  s.Method("MoveRight", &Self::MoveRight);
  s.Method("OnEndDrag", &Self::OnEndDrag);
  s.Method("ShowContent", &Self::ShowContent);
}

void ShopManager::Start() {
  if (farm::ShopScroll* scroll = ShopScroll.Get()) {
    Handle<ShopManager> self(this);
    scroll->OnEndDragEvent.AddListener([self] {
      if (ShopManager* shop = self.Get()) shop->OnEndDrag();
    });
  }
  ShowListedProduce();
}

bool ShopManager::IsProduceListed(ShopItemType type) const {
  farm::SceneHolder* holder = SceneHolder.Get();
  if (!holder) holder = farm::SceneHolder::Instance();
  return holder && holder->HasMiniGame(type);
}

void ShopManager::ShowListedProduce() {
  // Each produce item's place as the scene laid it out, noted the first time it is seen.
  for (auto& content : Contents) {
    platform::Transform* page = content.Get();
    if (!page) continue;
    for (const auto& child : ChildSnapshot(page->Owner().Children())) {
      auto* item = child ? child->GetComponent<ShopItem>() : nullptr;
      if (!item || !item->IsProduce()) continue;
      bool known = false;
      for (const ProducePlace& p : producePlaces_) known = known || p.item.Get() == item;
      if (!known) producePlaces_.push_back({item, page, child->GetTransform().LocalPosition()});
    }
  }
  std::vector<ShopItem*> offered;
  for (const ProducePlace& p : producePlaces_) {
    ShopItem* item = p.item.Get();
    if (!item) continue;
    const bool listed = item->IsOffered();
    item->Owner().SetActive(listed);
    if (listed) offered.push_back(item);
  }
  // Page by page, as many as the page had places, in a centred row with the page's spacing.
  size_t next = 0;
  std::vector<platform::Transform*> pages;
  for (const ProducePlace& p : producePlaces_) {
    if (p.page && std::find(pages.begin(), pages.end(), p.page.Get()) == pages.end()) {
      pages.push_back(p.page.Get());
    }
  }
  for (platform::Transform* page : pages) {
    std::vector<Vector3> places;
    for (const ProducePlace& p : producePlaces_) {
      if (p.page.Get() == page) places.push_back(p.at);
    }
    const size_t count = std::min(places.size(), offered.size() - next);
    const float spacing = places.size() > 1 ? places[1].x - places[0].x : 0;
    float centre = 0;
    for (const Vector3& at : places) centre += at.x;
    centre /= static_cast<float>(places.size());
    for (size_t i = 0; i < count; ++i) {
      ShopItem* item = offered[next + i];
      Vector3 at = places[0];
      at.x = centre + (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * spacing;
      item->Owner().SetParent(page->GetGameObject(), false);
      item->GetTransform().SetLocalPosition(at);
    }
    next += count;
  }
  // A produce page left with nothing to offer at the end of the pages is no page to scroll to.
  while (!Contents.empty()) {
    platform::Transform* last = Contents.back().Get();
    if (!last || std::find(pages.begin(), pages.end(), last) == pages.end()) break;
    bool any = false;
    for (const auto& child : last->Owner().Children()) {
      auto* item = child->GetComponent<ShopItem>();
      any = any || !item || !item->IsProduce() || item->Owner().ActiveSelf();
    }
    if (any) break;
    last->Owner().SetActive(false);
    Contents.pop_back();
  }
  if (_currentContentIndex >= static_cast<int>(Contents.size())) {
    _currentContentIndex = std::max(0, static_cast<int>(Contents.size()) - 1);
  }
}

bool ShopManager::IsShown() const { return Parent->Owner().ActiveSelf(); }

// --- Balance ---

void ShopManager::AddCoins(int count) {
  farmManager->CurrentCoins = AddCoinsSaturated(farmManager->CurrentCoins, count);
  farmManager->UpdateCoins();
  shopNotifications->ShowIfAvailable();
}

void ShopManager::ResetCoins() {
  farmManager->CurrentCoins = 0;
  farmManager->UpdateCoins();
}

// Ad callbacks may come from another thread: the balance changes on the main thread.
void ShopManager::End(int _countMoney) {
  LogInfo("!!!!! End_FUNCTION = " + std::to_string(_countMoney));
  Handle<ShopManager> self(this);
  MainThread::Enqueue([self, _countMoney] {
    ShopManager* shop = self.Get();
    if (!shop) return;
    LogInfo("!!!!! End_FUNCTION = OKOKOK = " + std::to_string(_countMoney));
    shop->AddCoins(_countMoney);
  });
}

void ShopManager::Get100Coins() {
  End(100);
  Close();
  farmManager->OpenShopAfterReward();
}

void ShopManager::OnRewarded(bool _isRewarded, const std::string& _key, const std::string& _value) {
  LogInfo("!!!!! OnRewarded");
  if (!_isRewarded) return;
  int amount = 0;
  const char* end = _value.data() + _value.size();
  auto [ptr, ec] = std::from_chars(_value.data(), end, amount);
  if (ec != std::errc() || ptr != end) {
    LogWarning("OnRewarded: reward '{0}' of '{1}' is not a whole number; ignored", _value, _key);
    return;
  }
  End(amount);
}

// --- Buying ---

void ShopManager::BuyItem(ShopItem* item) {
  if (!item) return;
  // A purchase while a sequence runs could be paid for and never reach the farm.
  if (GeneralSettings::IsBlockInput) return;
  GameManager& gm = GameManager::Instance();
  if (item->Type == ShopItemType::Coin) {
    gm.PlayUiSoundOn("WhenBuyCoins", kPurchaseSoundChannel);
    if (item->Identifier == 1) {
      LogInfo("!!!!! Reklama - стоимость {0}", item->ItemCost);
      Handle<ShopManager> self(this);
      HubServices::ShowRewardedAd([self] {
        if (ShopManager* shop = self.Get()) shop->Get100Coins();
      });
    }
    return;
  }
  FarmManager& farm = *farmManager;
  // Produce whose mini-game is not listed opens nothing: no coin is taken for it.
  if (!item->IsOffered()) return;
  item->LoadBoughtState();
  if (farm.CurrentCoins < item->ItemCost && !item->IsBought) {
    OpenBuyCoinsScreen();
    return;
  }
  if (_isClosing) return;

  const bool bought = item->IsBought;
  auto pay = [&] {
    if (bought) return;
    gm.PlayUiSoundOn("WhenBuyCouns_MainSound", kPurchaseSoundChannel);
    farm.CurrentCoins = AddCoinsSaturated(farm.CurrentCoins, -item->ItemCost);
    Trace::Write("purchase", {{"cost", item->ItemCost}, {"item", item->Owner().Path()}});
  };
  if (std::optional<FarmItemType> slot = item->FarmSlot()) {
    pay();
    item->BuyPermanentItem();
    farm.SetItem(*slot, item->Identifier);
    HubServices::LogEvent(FarmItemName(*slot) + "_" + std::to_string(item->Identifier));
  } else {
    // Produce is paid for only when its mini-game really opens.
    if (!BuyProduce(item->Type, bought ? 0 : item->ItemCost)) return;
    pay();
  }
  farm.UpdateCoins();
}

// Opens the mini-game of the produce; false when none opens (no such mini-game, or a scene
// change is blocked).
bool ShopManager::BuyProduce(ShopItemType type, int price) {
  farm::SceneHolder* holder = &*SceneHolder;
  if (holder->blockSceneChange) return false;
  if (!holder->HasMiniGame(type)) return false;
  Handle<Character> waiting(holder->CurrentScene().Character());
  holder->OpenScene(type);
  if (!holder->blockSceneChange) return false;
  // Given back if the mini-game's scene cannot be loaded behind the fade after all.
  holder->RefundIfNotOpened(this, price);
  // The character that waited in the hub goes with the hub, so that only the chosen mini-game's
  // character comes back to it.
  if (waiting && waiting.Get() != holder->CurrentScene().Character()) {
    const float speed = holder->Fade->FadeSpeed;
    const float cover = speed > 0 ? 1 / speed : 0;
    GameManager::StartGlobalRoutine(SendHome(waiting, cover));
  }
  return true;
}

namespace {
Routine SendHome(Handle<Character> character, float delay) {
  if (delay > 0) co_await Seconds(delay);
  if (Character* c = character.Get()) {
    c->Move(CharacterMove::Start, 0);
    c->Owner().SetActive(false);
  }
}
}  // namespace

// --- Opening and closing ---

void ShopManager::ChangeContent(int index) {
  if (index < 0 || index >= static_cast<int>(Contents.size())) return;
  Open();
  ShowContent(index);
}

void ShopManager::ShowOnly(int index) {
  for (int i = 0; i < static_cast<int>(Contents.size()); ++i) {
    Contents[i]->Owner().SetActive(i == index);
  }
}

Routine ShopManager::OpenWithDelay(float delay, int content) {
  co_await Seconds(delay);
  ChangeContent(content);
}

void ShopManager::_OpenWithDelay(float delay, int content) {
  StartRoutine(OpenWithDelay(delay, content));
}

void ShopManager::Open() {
  if (GeneralSettings::IsBlockInput || _isOpening) return;
  // A delayed open (the coin counter's, the one after the rewarded coins) may come due while the
  // fade takes the road elsewhere: the shop must not open over the next screen.
  if (farm::SceneHolder* holder = SceneHolder.Get(); holder && holder->HubLeft()) {
    LogInfo("Shop stays closed: the road has left the hub");
    return;
  }
  _isOpening = true;
  HubServices::TracePanel(Owner().Name, true);
  GameManager::BlockInput();
  GameManager::Instance().PlayUiSoundOn("OpenMenuSound", 0);
  farmManager->UpdateCoins();
  CloseBuyCoinsScreen();
  ShowListedProduce();
  Parent->Owner().SetActive(true);
  HubServices::HideBannerAd();
  StartRoutine(Opening());
}

Routine ShopManager::Opening() {
  // A panel already in or on its way in (back from the coins panel) is not played again.
  if (Shop->IsRevert()) {
    Shop->Duration = 1;
    Shop->StartAnimate();
  }
  PrepareDim(Background.Get(), true);
  co_await Seconds(1);
  Background->StartDisolve();
  _isOpening = false;
  co_await Seconds(1);
  GameManager::UnblockInput();
}

void ShopManager::Close() {
  // Nothing to close (also spares the sound and the block).
  if (!IsShown()) return;
  if (GeneralSettings::IsBlockInput || _isClosing) return;
  GameManager::BlockInput();
  _isClosing = true;
  GameManager::Instance().PlayUiSoundOn("CloseMenuSound", 0);
  HubServices::ShowBannerAd();
  StartRoutine(Closing(true));
}

Routine ShopManager::Closing(bool deactivate) {
  PrepareDim(Background.Get(), false);
  Background->StartDisolve();
  co_await Seconds(0.5f);
  Shop->Duration = 0.5f;
  Shop->Revert();
  co_await Seconds(0.6f);
  if (deactivate) {
    SetCoinsDimmed(false);
    Parent->Owner().SetActive(false);
    HubServices::TracePanel(Owner().Name, false);
  }
  _isClosing = false;
  GameManager::UnblockInput();
}

void ShopManager::HideNow() {
  const bool shown = IsShown();
  StopAllRoutines();
  pageMove_ = {};
  if (_isBuyCoinsScreenOpen) HubServices::TracePanel("CoinsPanel", false);
  _isOpening = false;
  _isClosing = false;
  _isBuyCoinsScreenOpen = false;
  SetCoinsDimmed(false);
  if (AnimationCurveBehaviour* panel = BuyCoinsScreen.Get()) {
    panel->GetTransform().SetPosition(panel->Origin);
  }
  Shop->GetTransform().SetPosition(Shop->Origin);
  Parent->Owner().SetActive(false);
  if (shown) HubServices::TracePanel(Owner().Name, false);
}

// --- Coins panel ---

// The dim behind the coins panel also swallows touches, so it is there only with the panel.
void ShopManager::SetCoinsDimmed(bool visible) {
  if (Disolve* background = BuyCoinsScreenBackground.Get()) background->Owner().SetActive(visible);
}

void ShopManager::OpenBuyCoinsScreen() {
  if (_isBuyCoinsScreenOpen) return;
  StartRoutine(CoinsOpening());
}

Routine ShopManager::CoinsOpening() {
  GameManager::Instance().PlayUiSoundOn("OpenMenuSound", 0);
  GameManager::BlockInput();
  _isBuyCoinsScreenOpen = true;
  HubServices::TracePanel("CoinsPanel", true);
  _isClosing = true;
  StartRoutine(Closing(false));
  if (AnimationCurveBehaviour* panel = BuyCoinsScreen.Get()) panel->StartAnimate();
  SetCoinsDimmed(true);
  PrepareDim(BuyCoinsScreenBackground.Get(), true);
  co_await Seconds(1);
  if (Disolve* background = BuyCoinsScreenBackground.Get()) background->StartDisolve();
  GameManager::UnblockInput();
}

void ShopManager::CloseBuyCoinsScreen() {
  if (!_isBuyCoinsScreenOpen) return;
  StartRoutine(CoinsClosing());
}

// The coins panel goes up while the shop panel comes back, and the coins dim gives way to the
// shop's, so the shop is never left dead and undimmed between the two. Unless the shop opened or
// closed meanwhile: then only the coins panel goes.
Routine ShopManager::CoinsClosing() {
  GameManager::Instance().PlayUiSoundOn("CloseMenuSound", 0);
  _isBuyCoinsScreenOpen = false;
  HubServices::TracePanel("CoinsPanel", false);
  if (Disolve* background = BuyCoinsScreenBackground.Get()) {
    PrepareDim(background, false);
    background->StartDisolve();
  }
  if (AnimationCurveBehaviour* coins = BuyCoinsScreen.Get()) coins->Revert();
  if (IsShown() && !_isClosing && !_isOpening && Shop->IsRevert()) {
    Shop->Duration = 1;
    Shop->StartAnimate();
    PrepareDim(Background.Get(), true);
    Background->StartDisolve();
  }
  co_await Seconds(1.1f);
  SetCoinsDimmed(false);
  GameManager::UnblockInput();
}

// --- Pages ---

void ShopManager::MoveRight() {
  ++_currentContentIndex;
  MoveByIndex();
}

void ShopManager::MoveLeft() {
  --_currentContentIndex;
  MoveByIndex();
}

void ShopManager::ShowContent(int index) {
  if (index < 0 || index >= static_cast<int>(Contents.size())) return;
  _currentContentIndex = index;
  StopRoutine(pageMove_);
  ShowOnly(index);
  Vector3 p = Container->LocalPosition();
  Container->SetLocalPosition({-_contentOffset * static_cast<float>(index), p.y, p.z});
}

void ShopManager::OnEndDrag() {
  // Halves go to the even page.
  _currentContentIndex =
      static_cast<int>(std::nearbyint(-Container->LocalPosition().x / _contentOffset));
  MoveByIndex();
}

void ShopManager::MoveByIndex() {
  const int last = static_cast<int>(Contents.size()) - 1;
  if (_currentContentIndex > last) _currentContentIndex = last;
  if (_currentContentIndex < 0) _currentContentIndex = 0;
  if (_currentContentIndex >= 0 && _currentContentIndex <= last) {
    Contents[_currentContentIndex]->Owner().SetActive(true);
  }
  StopRoutine(pageMove_);
  pageMove_ = StartRoutine(MoveToPage(_currentContentIndex));
}

Routine ShopManager::MoveToPage(int index) {
  while (true) {
    Vector3 p = Container->LocalPosition();
    const Vector3 target{-_contentOffset * static_cast<float>(index), p.y, p.z};
    if (Vector3::Distance(p, target) < 0.1f) {
      Container->SetLocalPosition(target);
      // Exactly one page stays shown.
      ShowOnly(index);
      co_return;
    }
    Container->SetLocalPosition(Vector3::MoveTowards(p, target, 10 * Time::DeltaTime()));
    co_await NextFrame;
  }
}

}  // namespace farm
