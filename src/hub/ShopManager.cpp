#include "hub/ShopManager.h"

#include <charconv>
#include <cmath>

#include "hub/FarmManager.h"
#include "hub/HubServices.h"
#include "hub/ShopItem.h"
#include "hub/ShopNotifications.h"
#include "hub/ShopScroll.h"
#include "platform/core/MainThread.h"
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
}  // namespace

void ShopManager::Describe(Schema<ShopManager>& s) {
  using Self = ShopManager;
  s.Field("farmManager", &Self::farmManager)
      .Field("SceneHolder", &Self::SceneHolder)
      .Field("Shop", &Self::Shop)
      .Field("Background", &Self::Background)
      .Field("BuyCoinsScreenBackground", &Self::BuyCoinsScreenBackground)
      .Field("ShopScroll", &Self::ShopScroll)
      .Field("Contents", &Self::Contents)
      .Field("Parent", &Self::Parent)
      .Field("Container", &Self::Container)
      .Field("BuyCoinsScreen", &Self::BuyCoinsScreen)
      .Field("shopNotifications", &Self::shopNotifications)
      .Method("AddCoins", &Self::AddCoins)
      .Method("Get100Coins", &Self::Get100Coins)
      .Method("ResetCoins", &Self::ResetCoins)
      .Method("ChangeContent", &Self::ChangeContent)
      .Method("OpenWithDelay", &Self::OpenWithDelayCall)
      .Method("Open", &Self::Open)
      .Method("Close", &Self::Close)
      .Method("OpenBuyCoinsScreen", &Self::OpenBuyCoinsScreen)
      .Method("CloseBuyCoinsScreen", &Self::CloseBuyCoinsScreen)
      .Method("MoveLeft", &Self::MoveLeft)
      .Method("MoveRight", &Self::MoveRight)
      .Method("OnEndDrag", &Self::OnEndDrag)
      .Method("ShowContent", &Self::ShowContent);
}

void ShopManager::Start() {
  if (farm::ShopScroll* scroll = ShopScroll.Get()) {
    Handle<ShopManager> self(this);
    scroll->OnEndDragEvent.AddListener([self] {
      if (ShopManager* shop = self.Get()) shop->OnEndDrag();
    });
  }
}

bool ShopManager::IsShown() const {
  platform::Transform* parent = Parent.Get();
  return parent && parent->Owner().ActiveSelf();
}

// --- Balance ---

void ShopManager::AddCoins(int count) {
  FarmManager* farm = farmManager.Get();
  if (!farm) return;
  farm->CurrentCoins = AddCoinsSaturated(farm->CurrentCoins, count);
  farm->UpdateCoins();
  if (ShopNotifications* n = shopNotifications.Get()) n->ShowIfAvailable();
}

void ShopManager::ResetCoins() {
  FarmManager* farm = farmManager.Get();
  if (!farm) return;
  farm->CurrentCoins = 0;
  farm->UpdateCoins();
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
  if (FarmManager* farm = farmManager.Get()) farm->StartRoutine(farm->OpenShop());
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
    gm.PlayUiSoundOn("WhenBuyCoins", 0);
    if (item->Identifier == 1) {
      LogInfo("!!!!! Reklama - стоимость {0}", item->ItemCost);
      Handle<ShopManager> self(this);
      HubServices::ShowRewardedAd([self] {
        if (ShopManager* shop = self.Get()) shop->Get100Coins();
      });
    }
    return;
  }
  FarmManager* farm = farmManager.Get();
  if (!farm) return;
  item->LoadBoughtState();
  if (farm->CurrentCoins < item->ItemCost && !item->IsBought) {
    OpenBuyCoinsScreen();
    return;
  }
  if (_isClosing) return;

  const bool bought = item->IsBought;
  auto pay = [&] {
    if (bought) return;
    gm.PlayUiSoundOn("WhenBuyCouns_MainSound", 0);
    farm->CurrentCoins = AddCoinsSaturated(farm->CurrentCoins, -item->ItemCost);
  };
  if (std::optional<FarmItemType> slot = item->FarmSlot()) {
    pay();
    item->BuyPermanentItem();
    farm->SetItem(*slot, item->Identifier);
    HubServices::LogEvent(FarmItemName(*slot) + "_" + std::to_string(item->Identifier));
  } else {
    // Produce is paid for only when its mini-game really opens.
    if (!BuyProduce(item->Type)) return;
    pay();
  }
  farm->UpdateCoins();
}

// Opens the mini-game of the produce; false when none opens (no such mini-game, or a scene
// change is blocked).
bool ShopManager::BuyProduce(ShopItemType type) {
  farm::SceneHolder* holder = SceneHolder.Get();
  if (!holder) holder = farm::SceneHolder::Instance();
  if (!holder || holder->blockSceneChange) return false;
  bool known = false;
  for (const SceneHolderItem& entry : holder->Scenes) {
    if (entry.Type() == type && entry.Scene()) {
      known = true;
      break;
    }
  }
  if (!known) return false;
  Handle<Character> waiting(holder->CurrentScene().Character());
  holder->OpenScene(type);
  if (!holder->blockSceneChange) return false;
  // The character that waited in the hub goes with the hub, so that only the chosen mini-game's
  // character comes back to it.
  if (waiting && waiting.Get() != holder->CurrentScene().Character()) {
    farm::Fade* fade = holder->Fade.Get();
    const float cover = fade && fade->FadeSpeed > 0 ? 1 / fade->FadeSpeed : 0;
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
    if (platform::Transform* page = Contents[i].Get()) page->Owner().SetActive(i == index);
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
  _isOpening = true;
  GameManager::BlockInput();
  GameManager::Instance().PlayUiSoundOn("OpenMenuSound", 0);
  if (FarmManager* farm = farmManager.Get()) farm->UpdateCoins();
  CloseBuyCoinsScreen();
  if (platform::Transform* parent = Parent.Get()) parent->Owner().SetActive(true);
  HubServices::HideBannerAd();
  StartRoutine(Opening());
}

Routine ShopManager::Opening() {
  if (AnimationCurveBehaviour* panel = Shop.Get()) {
    panel->Duration = 1;
    panel->StartAnimate();
  }
  PrepareDim(Background.Get(), true);
  co_await Seconds(1);
  if (Disolve* background = Background.Get()) background->StartDisolve();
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
  if (Disolve* background = Background.Get()) {
    PrepareDim(background, false);
    background->StartDisolve();
  }
  co_await Seconds(0.5f);
  if (AnimationCurveBehaviour* panel = Shop.Get()) {
    panel->Duration = 0.5f;
    panel->Revert();
  }
  co_await Seconds(0.6f);
  if (deactivate) {
    SetCoinsDimmed(false);
    if (platform::Transform* parent = Parent.Get()) parent->Owner().SetActive(false);
  }
  _isClosing = false;
  GameManager::UnblockInput();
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

Routine ShopManager::CoinsClosing() {
  GameManager::Instance().PlayUiSoundOn("CloseMenuSound", 0);
  _isBuyCoinsScreenOpen = false;
  if (Disolve* background = BuyCoinsScreenBackground.Get()) {
    PrepareDim(background, false);
    background->StartDisolve();
  }
  co_await Seconds(0.5f);
  if (AnimationCurveBehaviour* panel = BuyCoinsScreen.Get()) panel->Revert();
  co_await Seconds(1.1f);
  SetCoinsDimmed(false);
  // The shop panel left for the coins panel: bring it back unless the shop opened or closed
  // meanwhile, so the shop stays usable.
  AnimationCurveBehaviour* panel = Shop.Get();
  if (IsShown() && !_isClosing && !_isOpening && panel && panel->IsRevert()) {
    panel->Duration = 1;
    panel->StartAnimate();
    if (Disolve* background = Background.Get()) {
      PrepareDim(background, true);
      background->StartDisolve();
    }
  }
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
  if (platform::Transform* container = Container.Get()) {
    Vector3 p = container->LocalPosition();
    container->SetLocalPosition({-_contentOffset * static_cast<float>(index), p.y, p.z});
  }
}

void ShopManager::OnEndDrag() {
  platform::Transform* container = Container.Get();
  if (!container) return;
  // Halves go to the even page.
  _currentContentIndex =
      static_cast<int>(std::nearbyint(-container->LocalPosition().x / _contentOffset));
  MoveByIndex();
}

void ShopManager::MoveByIndex() {
  const int last = static_cast<int>(Contents.size()) - 1;
  if (_currentContentIndex > last) _currentContentIndex = last;
  if (_currentContentIndex < 0) _currentContentIndex = 0;
  if (!Container) return;
  if (_currentContentIndex >= 0 && _currentContentIndex <= last) {
    if (platform::Transform* page = Contents[_currentContentIndex].Get()) {
      page->Owner().SetActive(true);
    }
  }
  StopRoutine(pageMove_);
  pageMove_ = StartRoutine(MoveToPage(_currentContentIndex));
}

Routine ShopManager::MoveToPage(int index) {
  while (true) {
    platform::Transform* container = Container.Get();
    if (!container) co_return;
    Vector3 p = container->LocalPosition();
    const Vector3 target{-_contentOffset * static_cast<float>(index), p.y, p.z};
    if (Vector3::Distance(p, target) < 0.1f) {
      container->SetLocalPosition(target);
      // Exactly one page stays shown.
      ShowOnly(index);
      co_return;
    }
    container->SetLocalPosition(Vector3::MoveTowards(p, target, 10 * Time::DeltaTime()));
    co_await NextFrame;
  }
}

}  // namespace farm
