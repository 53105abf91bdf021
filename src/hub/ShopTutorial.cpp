/*
 * Exposes the first-purchase coin amount to the scene schema and keeps completion in the
 * preference store alone, so each query reads the stored flag afresh.
 */
#include "hub/ShopTutorial.h"

#include "platform/core/TypeRegistry.h"
#include "shell/PrefKeys.h"

namespace farm {

FARM_REGISTER_COMPONENT(ShopTutorial);

void ShopTutorial::Describe(Schema<ShopTutorial>& s) {
  s.Field("coinsAmountRequiredForFirstShopPurchase",
          &ShopTutorial::coinsAmountRequiredForFirstShopPurchase);
}

bool ShopTutorial::IsCompleted() const { return PrefKeys::ReadFlag(SHOP_TUTORIAL_STATE_SAVE_KEY); }

void ShopTutorial::SetIsCompleted(bool completed) {
  PrefKeys::WriteFlag(SHOP_TUTORIAL_STATE_SAVE_KEY, completed);
}

}  // namespace farm
