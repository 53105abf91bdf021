#pragma once
#include <array>
#include <vector>

#include "framework/BaseSceneManager.h"
#include "platform/render/SpriteRef.h"

namespace farm {

class Apple;
class HandController;
class ProgressBarBehaviour;
class Tree;

// The apple-tree mini-game: the shovel digs the spot three times (Stage1), the seedling is
// planted (Stage2), the fertiliser bag is poured over it (Stage3), the hose waters the tree until
// it has grown (Stage4), the ladybirds are tapped away (Stage5) and the apples go into the
// basket (Stage6).
class ApplesSceneManager : public BaseSceneManager {
 public:
  // The ladybirds shown when the ladybird stage reaches Count taps: First and the next Size-1.
  struct Wave {
    int Count;
    int First;
    int Size;
  };
  static constexpr std::array<Wave, 5> Waves{
      {{0, 0, 2}, {2, 2, 3}, {5, 5, 3}, {8, 8, 4}, {12, 12, 4}}};
  // How many ladybirds the waves use (the list must hold at least that many).
  static constexpr int LadyBirdCount() {
    int n = 0;
    for (const Wave& w : Waves) n = w.First + w.Size > n ? w.First + w.Size : n;
    return n;
  }
  static constexpr float HoseDelay = 1;
  static constexpr float BasketDelay = 3;
  // Where the basket slides in, before the screen factor is applied to x.
  static Vector3 BasketPosition() { return {1.35f, -0.58f, -5}; }

  SpriteRef HandSkin;
  Handle<HandController> Hand;
  Handle<platform::Transform> ShovelHolder;
  Handle<GameObject> HandItem;
  Handle<farm::Tree> Tree;
  Handle<GameObject> HandItem2;
  Handle<GameObject> HandItem3;
  Handle<farm::Reset> Hose;
  Handle<ProgressBarBehaviour> ProgressBar;
  std::vector<Handle<farm::Reset>> LadyBirds;
  Handle<GameObject> SunRays;
  Handle<GameObject> HandItem4;
  std::vector<Handle<Apple>> Apples;

  // The wave that starts at `count` taps, or null.
  static const Wave* WaveAt(int count);

  void Awake() override;

  static void Describe(Schema<ApplesSceneManager>& s);

 protected:
  void OnReset() override;
  void OnStageChange(StageType stage) override;
  void OnUpdateProgress(int currentStage, int progress) override;

 private:
  void ShowWave(int count);
  void GiveHand(GameObject* item, Vector3 offset);
  Routine HoseRoutine();
  Routine BasketRoutine();
};

}  // namespace farm
