/*
 * Runs the farm hub: stores and shows the coin balance, puts chosen decorations on their slots and
 * switches between the character and the store mode. Start lets each slot restore its sprite and
 * then writes the balance out, so CurrentCoins has to be loaded before Start. A click on the shop
 * button blocks input and starts a fade; the view is swapped by the action given to that fade, and
 * input is released by its closing callback.
 */
#include "hub/FarmManager.h"

#include "hub/HubServices.h"
#include "hub/ShopManager.h"
#include "hub/ShopNotifications.h"
#include "platform/core/Trace.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/store/PrefStore.h"
#include "shell/Effects.h"
#include "shell/Fade.h"
#include "shell/GameManager.h"
#include "shell/PrefKeys.h"
#include "shell/SceneHolder.h"
#include "toolkit/AnimationCurveBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(FarmManager);

void FarmItem::Describe(Schema<FarmItem>& s) {
  s.Field("Type", &FarmItem::Type);
  s.Field("SpriteRenderer", &FarmItem::SpriteRenderer).Required();
  s.Field("Sprites", &FarmItem::Sprites);
  s.Field("CurrentSpriteIndex", &FarmItem::CurrentSpriteIndex);
  s.Field("ParticlesPositions", &FarmItem::ParticlesPositions).Required();
  s.Field("Icon", &FarmItem::Icon);
  s.Field("IconSpriteRenderer", &FarmItem::IconSpriteRenderer);
}

void FarmItem::Initialize() {
  if (platform::SpriteRenderer* icon = IconSpriteRenderer.Get()) {
    GameObject& owner = icon->Owner();
    _animationCurveBehaviour = owner.GetComponent<AnimationCurveBehaviour>();
    _iconLineRenderer = owner.GetComponent<platform::LineRenderer>();
    _currentIconTransform = &owner.GetTransform();
    if (!Icon.Empty()) icon->SetSprite(Icon);
    // Read here, before ShowIcon starts the animation, because UpdateLineRenderer uses it as the
    // fixed end of the line.
    _iconStartPosition = owner.GetTransform().Position();
  }
  CurrentSpriteIndex = PrefStore::Instance().GetInt(PrefKeys::FarmItem(Type), 0);
  // Also writes the index back, so a stored value that no longer fits is corrected: a stored 7
  // with 3 sprites shows sprite 0 and stores 0.
  SetItem(CurrentSpriteIndex);
  HideIcon();
}

void FarmItem::SetItem(int index) {
  if (index < 0 || index >= static_cast<int>(Sprites.size())) index = 0;
  CurrentSpriteIndex = index;
  // The range is tested again because with no sprites at all the fallback 0 is itself out of
  // range; then nothing is drawn and 0 is stored.
  if (index < static_cast<int>(Sprites.size())) {
    SpriteRenderer->SetSprite(Sprites[index]);
    LogInfo("Farm {0} shows {1}", FarmItemName(Type), Sprites[index].Name());
  }
  PrefStore::Instance().SetInt(PrefKeys::FarmItem(Type), index);
}

AnimationCurveBehaviour* FarmItem::IconAnimation() const { return _animationCurveBehaviour.Get(); }

void FarmItem::ShowIcon() {
  AnimationCurveBehaviour* animation = _animationCurveBehaviour.Get();
  if (!animation) return;
  animation->Owner().SetActive(true);
  animation->StartAnimate();
}

void FarmItem::HideIcon() {
  AnimationCurveBehaviour* animation = _animationCurveBehaviour.Get();
  if (!animation) return;
  // UpdateLineRenderer ends once this time reaches the animation's duration; without the reset,
  // the next opening would draw no line.
  _moveTime = 0;
  animation->Owner().SetActive(false);
}

// Redraws the line once a frame until the flight time is used up, then leaves the last line
// standing. The routine keeps using this item between frames, so FarmItems must not be resized or
// reordered while it runs.
Routine FarmItem::UpdateLineRenderer() {
  if (!_iconLineRenderer) co_return;
  while (true) {
    // The handles are read anew on each pass, since an object may have been destroyed during the
    // wait for the next frame.
    AnimationCurveBehaviour* animation = _animationCurveBehaviour.Get();
    platform::LineRenderer* line = _iconLineRenderer.Get();
    platform::Transform* icon = _currentIconTransform.Get();
    if (!animation || !line || !icon || _moveTime >= animation->Duration) co_return;
    Vector3 from = _iconStartPosition;
    Vector3 to = icon->Position();
    // Both ends move by 1 in z so that the line does not lie at the icon's own depth.
    from.z += 1;
    to.z += 1;
    line->SetPointCount(2);
    line->SetPosition(0, from);
    line->SetPosition(1, to);
    co_await NextFrame;
    _moveTime += Time::DeltaTime();
  }
}

void FarmManager::Describe(Schema<FarmManager>& s) {
  using Self = FarmManager;
  s.Field("ParticleTemplate", &Self::ParticleTemplate).Required();
  s.Field("SceneHolder", &Self::SceneHolder).Required();
  s.Field("ShopManager", &Self::ShopManager).Required();
  s.Field("RewardShopManager", &Self::RewardShopManager).Required();
  s.Field("FarmItems", &Self::FarmItems).MinLength(5);
  s.Field("ShopButtonSpriteRenderer", &Self::ShopButtonSpriteRenderer).Required();
  s.Field("ShopSprite", &Self::ShopSprite);
  s.Field("BearSprite", &Self::BearSprite);
  s.Field("CurrentCoinsText", &Self::CurrentCoinsText);
  s.Field("MainSceneCoinsText", &Self::MainSceneCoinsText);
  s.Field("RewardShopCoins", &Self::RewardShopCoins);
  s.Field("shopNotifications", &Self::shopNotifications).Required();
  s.Field("CurrentCoins", &Self::CurrentCoins);
  s.Method("UpdateCoins", &Self::UpdateCoins);
  s.Method("OnShopClick", &Self::OnShopClick);
  s.Method("OpenStoreMode", &Self::OpenStoreMode);
  s.Method("HideStoreMode", &Self::HideStoreMode);
  s.Method("OnRewardShopClick", &Self::OnRewardShopClick);
  s.Method("OpenShopAfterReward", &Self::OpenShopAfterReward);
  s.Method("OnCoinsClick", &Self::OnCoinsClick);
}

void FarmManager::Start() {
  for (FarmItem& item : FarmItems) item.Initialize();
  UpdateCoins();
}

// Gives the first slot of that type, or null. The pointer leads into FarmItems and holds only
// while that vector is unchanged.
FarmItem* FarmManager::Slot(FarmItemType type) {
  for (FarmItem& item : FarmItems) {
    if (item.Type == type) return &item;
  }
  return nullptr;
}

// Does not change the balance itself: callers set CurrentCoins first, then call this to store,
// trace and show it.
void FarmManager::UpdateCoins() {
  LogInfo("Update Coins");
  PrefKeys::WriteCoins(CurrentCoins);
  Trace::Write("coins", {{"balance", CurrentCoins}});
  const std::string text = std::to_string(CurrentCoins);
  for (auto* counter : {&CurrentCoinsText, &MainSceneCoinsText, &RewardShopCoins}) {
    if (platform::TextRenderer* t = counter->Get()) t->SetText(text);
  }
}

void FarmManager::SetItem(FarmItemType type, int index) {
  if (GeneralSettings::IsBlockInput) return;
  FarmItem* item = Slot(type);
  if (!item) return;
  item->SetItem(index);
  ShopManager->Close();
  // The slot pointer is used again after a one-second wait, so it must still be valid then.
  StartRoutine(Sparkles(item));
}

Routine FarmManager::Sparkles(FarmItem* item) {
  co_await Seconds(1);
  GameManager::Instance().PlayFarmSound("MagicShort", 0);
  for (auto& spot : item->ParticlesPositions) {
    Vector3 p = spot->Position();
    // The effect takes x and y from the spot but a fixed z of -8, whatever the spot's own depth.
    SpawnEffect(ParticleTemplate->Owner(), Vector3(p.x, p.y, -8), ParticleTemplate->Rotation(),
                nullptr, 3);
  }
}

void FarmManager::OnShopClick() {
  HubServices::ShowInterstitialAd();
  if (GeneralSettings::IsBlockInput) return;
  // Taken for the length of the fade. Both branches below end in StartFadeWith, whose closing
  // callback releases it.
  GameManager::BlockInput();
  if (_isOpen) {
    LogInfo("Tovar Closed");
    // The flag changes before the fade starts, so IsStoreModeOpen already tells the new state
    // while the old view is still on screen.
    _isOpen = false;
    HideStoreMode();
  } else {
    LogInfo("Tovar Open");
    _isOpen = true;
    HubServices::LogEvent("open_shop");
    OpenStoreMode();
  }
}

void FarmManager::StartFadeWith(std::function<void()> action) {
  // The icons' flights release plain blocks when they end; input stays blocked until the fade
  // has cleared.
  auto hold = std::make_shared<GameManager::InputHold>();
  // The callback lets go of the hold first and then releases one plain block, the one OnShopClick
  // took. It is mutable because reset changes the captured pointer.
  StartRoutine(SceneHolder->Fade->BeginFade(std::move(action), [hold = std::move(hold)]() mutable {
    hold.reset();
    GameManager::UnblockInput();
  }));
}

void FarmManager::OpenStoreMode() {
  LogInfo("IOIOI");
  // The action runs from within the fade, so it checks a handle instead of relying on this
  // component still being there.
  Handle<FarmManager> self(this);
  StartFadeWith([self] {
    if (FarmManager* f = self.Get()) f->ShowStoreModeView(true);
  });
}

void FarmManager::HideStoreMode() {
  HubServices::ShowInterstitialAd();
  Handle<FarmManager> self(this);
  StartFadeWith([self] {
    if (FarmManager* f = self.Get()) f->ShowStoreModeView(false);
  });
}

void FarmManager::HideStoreModeView() { ShowStoreModeView(false); }

void FarmManager::ShowStoreModeView(bool show) {
  ShopButtonSpriteRenderer->SetSprite(show ? BearSprite : ShopSprite);
  // Traced only on a change: hiding a view that is already hidden writes no line.
  if (storeViewShown_ != show) HubServices::TracePanel("StoreMode", show);
  storeViewShown_ = show;
  if (show) {
    SceneHolder->HideCurrentCharacter();
    shopNotifications->HideMainSceneShopNotification();
    for (FarmItem& item : FarmItems) {
      StartRoutine(item.UpdateLineRenderer());
      item.ShowIcon();
    }
  } else {
    SceneHolder->ShowCurrentCharacter();
    SceneHolder->OnCloseShop();
    for (FarmItem& item : FarmItems) item.HideIcon();
  }
}

void FarmManager::OnRewardShopClick(int content) {
  // Kept for OpenShop, which may run after this request was answered with the coins page.
  contentToOpenAfterReward = content;
  shopNotifications->SetAreNotificationsEnabled(false);
  shopNotifications->DisableAllNotifications();
  // Clicks 1, 4, 7 and so on lead to the reward shop's coins page if a rewarded ad is ready; the
  // others open the requested page. The counter rises either way, so if click 4 finds no ad ready,
  // the next chance is click 7.
  if (rewardOpened % 3 != 0 || !HubServices::RewardedAdIsReady()) {
    ShopManager->ChangeContent(content);
  } else {
    OpenCoinsPage(*RewardShopManager);
  }
  ++rewardOpened;
}

// The parameters are taken by value because the routine still needs them after the wait, when the
// caller's own variables may be gone.
Routine FarmManager::OpenAfter(Handle<farm::ShopManager> shop, float delay, int content) {
  co_await Seconds(delay);
  shop->ChangeContent(content);
}

Routine FarmManager::OpenShop() {
  co_await Seconds(2);
  LogInfo("Open Shop");
  // Read after the wait, so a page requested during those two seconds is the one that opens.
  ShopManager->ChangeContent(contentToOpenAfterReward);
}

void FarmManager::OpenShopAfterReward() {
  StopRoutine(pendingOpen_);
  pendingOpen_ = StartRoutine(OpenShop());
}

void FarmManager::HideShops() {
  // The waiting routine is stopped before the shops are hidden; left running, it would open one
  // again afterwards.
  StopRoutine(pendingOpen_);
  pendingOpen_ = {};
  for (auto* shop : {&ShopManager, &RewardShopManager}) {
    if (farm::ShopManager* s = shop->Get()) s->HideNow();
  }
}

void FarmManager::OnCoinsClick() { OpenCoinsPage(*ShopManager); }

void FarmManager::OpenCoinsPage(farm::ShopManager& shop) {
  if (shop.IsBuyCoinsScreenOpen()) shop.CloseBuyCoinsScreen();
  if (_isOpen) {
    LogInfo("bbbbb");
    shop.ChangeContent(0);
  } else {
    LogInfo("BuyCoint");
    StopRoutine(pendingOpen_);
    pendingOpen_ = StartRoutine(OpenAfter(Handle<farm::ShopManager>(&shop), 1, 0));
  }
}

}  // namespace farm
