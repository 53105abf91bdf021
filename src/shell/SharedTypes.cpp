/*
 * Registers the text name and number of each enumerator in the shared enums while static objects
 * are initialised, then turns stage, shop item and decoration values into text through EnumName.
 * The three name functions hold no tables of their own, so a value's text is whatever was
 * registered for its type.
 */
#include "shell/SharedTypes.h"

#include "platform/core/Schema.h"

namespace farm {

namespace {
// Only the initialiser's side effect counts, as nothing reads the flag. Initialisation order
// between source files is not fixed, so another file's static initialiser cannot rely on these
// names.
[[maybe_unused]] const bool registered = [] {
  // The names and numbers repeat the enum declarations by hand, so a new enumerator must be added
  // in both places.
  RegisterEnumNames<StageType>({{"LevelEnd", -1},
                                {"Stage1", 0},
                                {"Stage2", 1},
                                {"Stage3", 2},
                                {"Stage4", 3},
                                {"Stage5", 4},
                                {"Stage6", 5},
                                {"Stage7", 6}});
  // SoundManager::ReadManifest compares these names with the manifest's folder keys, so a rename
  // here must be matched there.
  RegisterEnumNames<SoundType>({{"UI", 0}, {"Background", 1}, {"Random", 2}, {"Farm", 3}});
  RegisterEnumNames<DropzoneType>({{"Any", 0},
                                   {"Hole", 1},
                                   {"Seed", 2},
                                   {"Basket", 3},
                                   {"Smoker", 4},
                                   {"EmptyCan", 5},
                                   {"Destroy", 6},
                                   {"Ignore", 7}});
  RegisterEnumNames<CurveType>({{"BusketMove", 0}, {"Rotation", 1}, {"Move", 2}, {"FishRod", 3}});
  RegisterEnumNames<AnimationCurveType>(
      {{"Position", 0}, {"Rotation", 1}, {"Scale", 2}, {"RectPosition", 3}});
  RegisterEnumNames<ReturnHandItemType>({{"Destroy", 0}, {"Disable", 1}, {"Ignore", 2}});
  RegisterEnumNames<ShopItemType>({{"Carrot", 0},
                                   {"Apple", 1},
                                   {"Hay", 2},
                                   {"Fish", 3},
                                   {"Honey", 4},
                                   {"Sunflower", 5},
                                   {"Tomatoes", 6},
                                   {"Milk", 7},
                                   {"Eggs", 8},
                                   {"Wool", 9},
                                   {"Coin", 10},
                                   {"Fence", 11},
                                   {"FarmHay", 12},
                                   {"House", 13},
                                   {"Road", 14},
                                   {"Background", 15}});
  // Names belong to their own enum: "Hay" is 3 here but 2 among the shop items, where "FarmHay" is
  // 12.
  RegisterEnumNames<FarmItemType>(
      {{"Background", 0}, {"Fence", 1}, {"Road", 2}, {"Hay", 3}, {"House", 4}});
  RegisterEnumNames<CharacterMove>({{"Start", 0}, {"NextLevel", 1}, {"StartLevel", 2}, {"End", 3}});
  return true;
}();
}  // namespace

std::string StageName(StageType stage) { return EnumName(stage); }
std::string ShopItemName(ShopItemType type) { return EnumName(type); }
std::string FarmItemName(FarmItemType type) { return EnumName(type); }

}  // namespace farm
