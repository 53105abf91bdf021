#pragma once
#include "shell/PrefKeys.h"
#include "shell/SharedTypes.h"

namespace farm {

// The first completed mini-game of an installation pays enough for a first purchase. Its only
// state is one preference flag.
class ShopTutorial : public Component {
 public:
  static constexpr const char* SHOP_TUTORIAL_STATE_SAVE_KEY = PrefKeys::ShopTutorialState;

  int coinsAmountRequiredForFirstShopPurchase = 30;

  int CoinsAmountRequiredForFirstShopPurchase() const {
    return coinsAmountRequiredForFirstShopPurchase;
  }
  // Set when the flag is stored and non-zero.
  bool IsCompleted() const;
  void SetIsCompleted(bool completed);

  static void Describe(Schema<ShopTutorial>& s);
};

}  // namespace farm
