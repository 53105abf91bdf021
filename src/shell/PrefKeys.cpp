/*
 * Builds preference-store key names and reads and writes flags and the coin balance through the
 * PrefStore singleton, with absent values read as false or 0.
 */
#include "shell/PrefKeys.h"

#include "platform/store/PrefStore.h"

namespace farm {

std::string PrefKeys::FarmItem(FarmItemType slot) { return FarmItemName(slot); }

std::string PrefKeys::IdentifierText(int identifier) {
  static const char* const words[] = {"Zero", "One", "Two", "Three", "Four"};
  // Identifier 2 gives "Two"; 5 and -1 lie outside the table and give "5" and "-1".
  if (identifier >= 0 && identifier < 5) return words[identifier];
  return std::to_string(identifier);
}

std::string PrefKeys::ShopItem(ShopItemType type, int identifier) {
  return "Shop_" + ShopItemName(type) + "_" + IdentifierText(identifier);
}

bool PrefKeys::ReadFlag(const std::string& key) {
  PrefStore& store = PrefStore::Instance();
  return store.HasKey(key) && store.GetInt(key, 0) != 0;
}

void PrefKeys::WriteFlag(const std::string& key, bool value) {
  PrefStore::Instance().SetInt(key, value ? 1 : 0);
}

int PrefKeys::ReadCoins() { return PrefStore::Instance().GetInt(Coins, 0); }

void PrefKeys::WriteCoins(int coins) { PrefStore::Instance().SetInt(Coins, coins); }

}  // namespace farm
