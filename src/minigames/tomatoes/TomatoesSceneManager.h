#pragma once
#include <vector>

#include "framework/BaseSceneManager.h"
#include "platform/render/SpriteRef.h"

namespace farm {

class Apple;
class HandController;
class ItemSpawner;
class ProgressBarBehaviour;
class TomatoesHole;

// The tomato mini-game: each hole is dug and its earth thrown aside (Stage1), sown (Stage2) and
// watered until its bush has grown (Stage3); the caterpillars on the bushes are tapped into the
// jar (Stage4); the tomatoes ripen and go into the basket (Stage5).
class TomatoesSceneManager : public BaseSceneManager {
 public:
  // Caterpillars of the first wave; the second comes when the third is caught.
  static constexpr int FirstWave = 3;
  static constexpr int SecondWave = 4;
  static constexpr int Caterpillars = FirstWave + SecondWave;
  static constexpr float SunRaysBasketDelay = 5;
  static constexpr float ItemInHandDelay = 1;
  // Where the jar and the basket slide in, before the screen factor is applied to x.
  static Vector3 JarPosition() { return {-1.27f, -0.626f, -3.35f}; }
  static Vector3 BasketPosition() { return {1.35f, -0.58f, -2.47f}; }

  Handle<HandController> Hand;
  SpriteRef HandSkin;
  Handle<platform::Transform> TrashHolder;
  std::vector<Handle<TomatoesHole>> Holes;
  Handle<GameObject> HandItem;
  Handle<GameObject> HandItem2;
  Handle<GameObject> HandItem3;
  Handle<ProgressBarBehaviour> ProgressBar;
  Handle<farm::Reset> Jar;
  std::vector<Handle<GameObject>> JarCaterpillars;
  Handle<ItemSpawner> CatterpillarSpawner;
  Handle<GameObject> SunRays;
  std::vector<Handle<Apple>> Tomatoes;

  void Awake() override;

  static void Describe(Schema<TomatoesSceneManager>& s);

 protected:
  void OnReset() override;
  void OnStageChange(StageType stage) override;
  void OnUpdateProgress(int currentStage, int progress) override;

 private:
  Routine ActivateSunRays();
  void OnItemInHand();
  // Stops the spawner and takes away the caterpillars not caught.
  void ClearCaterpillars();
  // The watering can leaves by the right edge once the bushes have grown.
  void SendCanAway();
  void GiveHand(GameObject* item, Vector3 offset);
};

}  // namespace farm
