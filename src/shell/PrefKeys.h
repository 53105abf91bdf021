#pragma once
#include <string>

#include "shell/SharedTypes.h"

namespace farm {

// Every preference-store key of the game, and how its value is read.
//   "Save"                      string  the SaveObject record (Save)
//   "Coins"                     int     the coin balance, 0 when absent
//   "Background" .. "House"     int     chosen sprite index of a farm decoration slot, 0 when
//   absent "Shop_<type>_<identifier>"  int     1 = a permanent shop item is bought
//   "shop_notifications_state"  int     non-zero = shop notifications enabled
//   "shop_tutorial_state"       int     non-zero = the shop tutorial's first reward is paid
//   "music_off"                 int     non-zero = the parents' corner turned the music off
//   "sounds_off"                int     non-zero = the parents' corner turned the sounds off
struct PrefKeys {
  static constexpr const char* Save = "Save";
  static constexpr const char* Coins = "Coins";
  static constexpr const char* ShopNotificationsState = "shop_notifications_state";
  static constexpr const char* ShopTutorialState = "shop_tutorial_state";
  static constexpr const char* MusicOff = "music_off";
  static constexpr const char* SoundsOff = "sounds_off";

  // The slot's own name ("Fence").
  static std::string FarmItem(FarmItemType slot);
  // "Shop_Fence_Two": identifiers 0 to 4 as the words Zero..Four, others as decimal numbers.
  static std::string ShopItem(ShopItemType type, int identifier);
  static std::string IdentifierText(int identifier);

  // A flag key is set when present and non-zero; a stored 0 reads as absent.
  static bool ReadFlag(const std::string& key);
  static void WriteFlag(const std::string& key, bool value);

  static int ReadCoins();
  static void WriteCoins(int coins);
};

}  // namespace farm
