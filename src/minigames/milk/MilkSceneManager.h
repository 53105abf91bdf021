#pragma once
#include <vector>

#include "framework/BaseSceneManager.h"

namespace farm {

class Cow;
class Reset;
class Table;

// The milk mini-game: the cow is fed with hay (Stage1), milked into three cans (Stage2), walks
// away while the cans are carried into the can basket (Stage3), and the milk is bottled at the
// table (Stage4).
class MilkSceneManager : public BaseSceneManager {
 public:
  static constexpr float CansSoundDelay = 0.6f;
  static constexpr int CansSoundRepeats = 2;
  static constexpr float SpawnLifetime = 1;

  Handle<farm::Cow> Cow;
  std::vector<Handle<farm::Reset>> Hans;
  Handle<GameObject> SpawnTemplate;
  Handle<farm::Reset> CansHolder;
  Handle<farm::Reset> CanBasket;
  Handle<farm::Table> Table;
  // Goes straight to the table (the first three stages finish as they begin).
  bool IsTestTable = false;

  void OnLoaded() override;
  void Awake() override;
  void OnEnable() override;

  // A magic burst at `position` for a second.
  void ShowSpawnTemplate(Vector3 position);

  static void Describe(Schema<MilkSceneManager>& s);

 protected:
  void OnStageChange(StageType stage) override;
  void OnUpdateProgress(int currentStage, int progress) override;
};

}  // namespace farm
