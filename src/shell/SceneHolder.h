#pragma once
#include <functional>
#include <string>
#include <vector>

#include "shell/LevelEnd.h"
#include "shell/SharedTypes.h"

namespace platform {
class Animator;
}

namespace farm {

class AnimationCurveBehaviour;
class CameraManager;
class Character;
class Fade;
class FarmManager;
class MenuBasket;
class ShopManager;
class ShopTutorial;
class X2CoinsScreen;

// One mini-game: its produce, its root object (with its scene manager) and its hub character.
// An entry that comes from the list of mini-games also knows its folder, its scene file and its
// root object's name: its `scene` is filled when the scene holder loads that file (behind the
// fade that opens the game) and empty again once the game has been let go.
struct SceneHolderItem {
  ShopItemType type = ShopItemType::Carrot;
  Handle<GameObject> scene;
  Handle<farm::Character> character;
  std::string game;
  std::string file;
  std::string root;

  ShopItemType Type() const { return type; }
  GameObject* Scene() const { return scene.Get(); }
  farm::Character* Character() const;
  // An entry at all: a root object, or a scene file that makes one.
  bool IsSet() const { return static_cast<bool>(scene) || !file.empty(); }
  bool IsLoaded() const { return static_cast<bool>(scene); }
  // The root object's name, whether it is loaded or not.
  std::string Name() const;
  // "Add Coins", then 5 to 10 at random.
  int GetReward() const;

  static void Describe(Schema<SceneHolderItem>& s);
};

// The router of the game: title, hub and mini-games are objects of one scene shown and hidden
// behind fades. Chooses the next mini-game, opens it, takes its level end and pays the coins.
class SceneHolder : public Component, public ILevelDone {
 public:
  Handle<AnimationCurveBehaviour> PlayButton;
  Handle<platform::Animator> PlayButtonAnimator;
  Handle<AnimationCurveBehaviour> ReturnToStartButton;
  Handle<AnimationCurveBehaviour> ShopButton;
  Handle<AnimationCurveBehaviour> RewardShopButton;
  Handle<AnimationCurveBehaviour> RightButtons;
  Handle<AnimationCurveBehaviour> LeftButtons;
  Handle<AnimationCurveBehaviour> SceneCoins;
  // The switch button's slide; switchCharacterButton (lower case) is its object.
  Handle<AnimationCurveBehaviour> SwitchCharacterButton;
  Handle<farm::ShopManager> ShopManager;
  Handle<farm::X2CoinsScreen> X2CoinsScreen;
  Handle<MenuBasket> Basket;
  Handle<farm::FarmManager> FarmManager;
  Handle<farm::Fade> Fade;
  std::vector<SceneHolderItem> Scenes;
  Handle<farm::CameraManager> CameraManager;
  Handle<GameObject> ReturnButton;
  Handle<GameObject> MainScene;
  Handle<GameObject> StartSceneButton;
  // The switch button's object, hidden in store mode; SwitchCharacterButton is its slide.
  Handle<GameObject> switchCharacterButton;
  Handle<platform::Transform> CoinsMovePosition;
  bool blockSceneChange = false;
  Handle<farm::ShopTutorial> shopTutorial;
  Handle<AnimationCurveBehaviour> Coin;
  // The list of mini-games (an asset file, scenes/minigames.json): on creation its entries join
  // Scenes, each with its hub character made under Characters. Empty: Scenes as written.
  std::string MiniGames;
  Handle<platform::Transform> Characters;

  static SceneHolder* Instance() { return instance_.Get(); }

  // Whether Scenes holds a mini-game of that produce.
  bool HasMiniGame(ShopItemType type) const;
  // Loads entry `index`'s scene file unless its root is there already; false (logged, nothing
  // left behind) when it cannot be.
  bool LoadScene(int index);
  // Lets entry `index`'s objects go, unless the games stay loaded (EagerScenes) or the entry has
  // no file to load them from again.
  void ReleaseScene(int index);
  // Every listed game loaded from the start and kept (setting shell.eagerMiniGames).
  bool EagerScenes() const { return eager_; }
  // Gives `coins` back to `shop` if the mini-game being opened behind the fade cannot be loaded
  // after all (ignored when no opening waits for its fade).
  void RefundIfNotOpened(farm::ShopManager* shop, int coins);

  void OnPlayClick();
  void OpenScene();
  void OpenScene(int index);
  void OpenScene(ShopItemType type);
  void OnReturnClick();
  void OnReturnToStartClick();
  void SwitchCharacter();
  void OnShopButtonClick() {}
  void LevelDone() override;
  void HideCurrentCharacter();
  void ShowCurrentCharacter();
  void OnCloseShop();

  // The coin sequence; also started by the reward offer when it closes.
  Routine LeveDone();

  // True from a press that takes the road away from the hub (back to the title, a mini-game
  // opening) until the hub shows again; nothing may open a shop meanwhile.
  bool HubLeft() const { return _hubLeft; }

  const SceneHolderItem& CurrentScene() const { return _currentScene; }
  void SetCurrentScene(const SceneHolderItem& item) { _currentScene = item; }
  const SceneHolderItem& PreviousScene() const { return _previousScene; }
  int CurrentIndex() const { return _currentIndex; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Describe(Schema<SceneHolder>& s);

 private:
  // The open mini-game has finished its last stage and plays its level end.
  bool LevelEnding() const;
  void SetRandomScene();
  void SetNextScene();
  void ActivateCharacter();
  void OpenMainScene();
  // The level end lands on the hub: its character walks in, the buttons leave, the coins show.
  void BackToHub();
  void SpawnCoin(Vector3 position);
  // The tutorial's start amount the first time, else the pending reward.
  void PayReward();
  void ShowInterstitial();
  // Fade on this component: `action` at full cover, `onDone` when clear. Input stays blocked
  // until then, whatever slide ends meanwhile.
  void StartFade(std::function<void()> action, std::function<void()> onDone = {});
  // The road leaves the hub: no shop opens from now on, and behind the full cover both go.
  void LeaveHub();
  // A "screen" trace line: the screen shown from this full cover on, with its root object.
  static void TraceScreen(const std::string& name, const GameObject* root);
  void OpenSceneAt(int index);
  // The fade's full cover on the way into entry `index`.
  void EnterScene(int index);
  // Adds the listed games to Scenes; false (logged) when the list or a character is broken.
  bool AddListedGames();
  // The entry's root, looked up in Scenes for a copy made before it was loaded.
  GameObject* RootOf(const SceneHolderItem& item) const;
  // Keeps the copies of entry `index` in step with it.
  void SyncCopies(int index);
  // The hub buttons leave (forward) or come in (back).
  void HubButtons(bool leave, bool withCoins);
  Routine PlayRoutine();
  Routine MenuShow();
  Routine SwitchRoutine();
  void OpenSceneCall() { OpenScene(); }
  void OpenSceneIndex(int index) { OpenScene(index); }

  SceneHolderItem _currentScene;
  SceneHolderItem _previousScene;
  int _currentIndex = -1;
  bool _hubLeft = false;
  bool eager_ = false;
  Handle<farm::ShopManager> refundShop_;
  int refundCoins_ = 0;
  // An opening waits for its fade's full cover.
  bool entering_ = false;

  static inline Handle<SceneHolder> instance_;
};

}  // namespace farm
