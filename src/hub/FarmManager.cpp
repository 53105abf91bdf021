#include "hub/FarmManager.h"

#include "hub/HubServices.h"
#include "hub/ShopManager.h"
#include "hub/ShopNotifications.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/store/PrefStore.h"
#include "shell/Fade.h"
#include "shell/GameManager.h"
#include "shell/PrefKeys.h"
#include "shell/SceneHolder.h"
#include "toolkit/AnimationCurveBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(FarmManager);

void FarmItem::Describe(Schema<FarmItem>& s) {
  s.Field("Type", &FarmItem::Type)
      .Field("SpriteRenderer", &FarmItem::SpriteRenderer)
      .Field("Sprites", &FarmItem::Sprites)
      .Field("CurrentSpriteIndex", &FarmItem::CurrentSpriteIndex)
      .Field("ParticlesPositions", &FarmItem::ParticlesPositions)
      .Field("Icon", &FarmItem::Icon)
      .Field("IconSpriteRenderer", &FarmItem::IconSpriteRenderer);
}

void FarmItem::Initialize() {
  if (platform::SpriteRenderer* icon = IconSpriteRenderer.Get()) {
    GameObject& owner = icon->Owner();
    _animationCurveBehaviour = owner.GetComponent<AnimationCurveBehaviour>();
    _iconLineRenderer = owner.GetComponent<platform::LineRenderer>();
    _currentIconTransform = &owner.GetTransform();
    if (!Icon.Empty()) icon->SetSprite(Icon);
    _iconStartPosition = owner.GetTransform().Position();
  }
  CurrentSpriteIndex = PrefStore::Instance().GetInt(PrefKeys::FarmItem(Type), 0);
  SetItem(CurrentSpriteIndex);
  HideIcon();
}

void FarmItem::SetItem(int index) {
  if (index < 0 || index >= static_cast<int>(Sprites.size())) index = 0;
  CurrentSpriteIndex = index;
  if (platform::SpriteRenderer* renderer = SpriteRenderer.Get()) {
    if (index < static_cast<int>(Sprites.size())) {
      renderer->SetSprite(Sprites[index]);
      LogInfo("Farm {0} shows {1}", FarmItemName(Type), Sprites[index].Name());
    }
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
  _moveTime = 0;
  animation->Owner().SetActive(false);
}

Routine FarmItem::UpdateLineRenderer() {
  if (!_iconLineRenderer) co_return;
  while (true) {
    AnimationCurveBehaviour* animation = _animationCurveBehaviour.Get();
    platform::LineRenderer* line = _iconLineRenderer.Get();
    platform::Transform* icon = _currentIconTransform.Get();
    if (!animation || !line || !icon || _moveTime >= animation->Duration) co_return;
    Vector3 from = _iconStartPosition;
    Vector3 to = icon->Position();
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
  s.Field("ParticleTemplate", &Self::ParticleTemplate)
      .Field("SceneHolder", &Self::SceneHolder)
      .Field("ShopManager", &Self::ShopManager)
      .Field("RewardShopManager", &Self::RewardShopManager)
      .Field("FarmItems", &Self::FarmItems)
      .Field("ShopButtonSpriteRenderer", &Self::ShopButtonSpriteRenderer)
      .Field("ShopSprite", &Self::ShopSprite)
      .Field("BearSprite", &Self::BearSprite)
      .Field("CurrentCoinsText", &Self::CurrentCoinsText)
      .Field("MainSceneCoinsText", &Self::MainSceneCoinsText)
      .Field("RewardShopCoins", &Self::RewardShopCoins)
      .Field("shopNotifications", &Self::shopNotifications)
      .Field("CurrentCoins", &Self::CurrentCoins)
      .Method("UpdateCoins", &Self::UpdateCoins)
      .Method("OnShopClick", &Self::OnShopClick)
      .Method("OpenStoreMode", &Self::OpenStoreMode)
      .Method("HideStoreMode", &Self::HideStoreMode)
      .Method("OnRewardShopClick", &Self::OnRewardShopClick)
      .Method("OpenShopAfterReward", &Self::OpenShopAfterReward)
      .Method("OnCoinsClick", &Self::OnCoinsClick);
}

void FarmManager::Start() {
  for (FarmItem& item : FarmItems) item.Initialize();
  UpdateCoins();
}

FarmItem* FarmManager::Slot(FarmItemType type) {
  for (FarmItem& item : FarmItems) {
    if (item.Type == type) return &item;
  }
  return nullptr;
}

void FarmManager::UpdateCoins() {
  LogInfo("Update Coins");
  PrefKeys::WriteCoins(CurrentCoins);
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
  if (farm::ShopManager* shop = ShopManager.Get()) shop->Close();
  StartRoutine(Sparkles(item));
}

Routine FarmManager::Sparkles(FarmItem* item) {
  co_await Seconds(1);
  GameManager::Instance().PlayFarmSound("MagicShort", 0);
  platform::Transform* templ = ParticleTemplate.Get();
  if (!templ) co_return;
  for (auto& spot : item->ParticlesPositions) {
    platform::Transform* at = spot.Get();
    if (!at) continue;
    Vector3 p = at->Position();
    GameObject* copy = Instantiate(templ->Owner(), Vector3(p.x, p.y, -8), templ->Rotation());
    copy->SetActive(true);
    Destroy(copy, 3);
  }
}

void FarmManager::OnShopClick() {
  HubServices::ShowInterstitialAd();
  if (GeneralSettings::IsBlockInput) return;
  GameManager::BlockInput();
  if (_isOpen) {
    LogInfo("Tovar Closed");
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
  farm::SceneHolder* holder = SceneHolder.Get();
  farm::Fade* fade = holder ? holder->Fade.Get() : nullptr;
  if (!fade) {
    // No fade in this scene: change at once.
    action();
    GameManager::UnblockInput();
    return;
  }
  StartRoutine(fade->BeginFade(std::move(action), [] { GameManager::UnblockInput(); }));
}

void FarmManager::OpenStoreMode() {
  LogInfo("IOIOI");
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

void FarmManager::ShowStoreModeView(bool show) {
  farm::SceneHolder* holder = SceneHolder.Get();
  if (platform::SpriteRenderer* button = ShopButtonSpriteRenderer.Get()) {
    button->SetSprite(show ? BearSprite : ShopSprite);
  }
  if (show) {
    if (holder) holder->HideCurrentCharacter();
    if (ShopNotifications* n = shopNotifications.Get()) n->HideMainSceneShopNotification();
    for (FarmItem& item : FarmItems) {
      StartRoutine(item.UpdateLineRenderer());
      item.ShowIcon();
    }
  } else {
    if (holder) {
      holder->ShowCurrentCharacter();
      holder->OnCloseShop();
    }
    for (FarmItem& item : FarmItems) item.HideIcon();
  }
}

void FarmManager::OnRewardShopClick(int content) {
  contentToOpenAfterReward = content;
  if (ShopNotifications* n = shopNotifications.Get()) {
    n->SetAreNotificationsEnabled(false);
    n->DisableAllNotifications();
  }
  farm::ShopManager* reward = RewardShopManager.Get();
  if (rewardOpened % 3 != 0 || !reward || !HubServices::RewardedAdIsReady()) {
    if (farm::ShopManager* shop = ShopManager.Get()) shop->ChangeContent(content);
  } else {
    OpenCoinsPage(*reward);
  }
  ++rewardOpened;
}

Routine FarmManager::OpenAfter(Handle<farm::ShopManager> shop, float delay, int content) {
  co_await Seconds(delay);
  if (farm::ShopManager* s = shop.Get()) s->ChangeContent(content);
}

Routine FarmManager::OpenShop() {
  co_await Seconds(2);
  LogInfo("Open Shop");
  if (farm::ShopManager* shop = ShopManager.Get()) shop->ChangeContent(contentToOpenAfterReward);
}

void FarmManager::OpenShopAfterReward() { StartRoutine(OpenShop()); }

void FarmManager::OnCoinsClick() {
  if (farm::ShopManager* shop = ShopManager.Get()) OpenCoinsPage(*shop);
}

void FarmManager::OpenCoinsPage(farm::ShopManager& shop) {
  if (shop.IsBuyCoinsScreenOpen()) shop.CloseBuyCoinsScreen();
  if (_isOpen) {
    LogInfo("bbbbb");
    shop.ChangeContent(0);
  } else {
    LogInfo("BuyCoint");
    StartRoutine(OpenAfter(Handle<farm::ShopManager>(&shop), 1, 0));
  }
}

}  // namespace farm
