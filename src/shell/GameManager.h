#pragma once
#include <string>

#include "shell/GeneralSettings.h"
#include "shell/SharedTypes.h"
#include "shell/Singleton.h"

namespace farm {

class SoundManager;

// The global manager: the input block, sound shortcuts and quitting.
class GameManager : public Singleton<GameManager> {
 public:
  // Optional: the sound manager the shortcuts forward to; empty (a manager made on demand, a
  // scene without sounds) means the scene's own sound manager, if any.
  Handle<SoundManager> SoundManagerRef;

  // Input block (static; they work on the instance).
  static void BlockInput();
  // No effect while a timed block runs.
  static void UnblockInput();
  static void BlockInputForTime(float seconds);
  static bool IsBlockInput();
  // While a hold lives, input stays blocked: UnblockInput and the end of a timed block wait for
  // the last hold to go. Kept by a sequence that must not be raced by a tap.
  class InputHold {
   public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
  };
  static bool IsInputHeld();
  // Runs a routine on the game manager, so it survives the caller's deactivation.
  static RoutineHandle StartGlobalRoutine(Routine routine);

  // Sounds (forward to the sound manager).
  void PlaySound(SoundType type, const std::string& soundName, int sourceIndex);
  void StopSound(SoundType type, int sourceIndex);
  void PlayUiSound(const std::string& soundName);
  void PlayUiSoundOn(const std::string& soundName, int sourceIndex);
  void PlayFarmSound(const std::string& soundName);
  void PlayFarmSound(const std::string& soundName, int sourceIndex);
  void PlayBackgroundSound(const std::string& soundName);
  void PlayRepeatSound(const std::string& soundName);
  void StopRepeatSound();
  void PlaySecondSound(const std::string& soundName);
  void PlaySecondSound(SoundType type, const std::string& soundName);
  void StopSecondSound(SoundType type);
  void PlaySoundWithDelay(SoundType type, const std::string& soundName, int sourceIndex,
                          float delay);
  void PlayAndRepeatSound(SoundType type, const std::string& soundName, int sourceIndex,
                          float delay, int repeat);
  // Plays "ExitButton" and quits at once.
  void Exit();

  void Awake() override;
  void Start() override;

  static void Describe(Schema<GameManager>& s);

 private:
  // The sound manager to forward to: the reference, else the one in the scene.
  SoundManager* Sounds();
  // Event-list forms of the static block operations.
  void BlockInputCall() { BlockInput(); }
  void UnblockInputCall() { UnblockInput(); }
  void BlockInputForTimeCall(float seconds) { BlockInputForTime(seconds); }
  void SetBlock(bool blocked);
  Routine TimedBlock(float seconds);
  Routine DelayedSound(SoundType type, std::string soundName, int sourceIndex, float delay);
  Routine RepeatedSound(SoundType type, std::string soundName, int sourceIndex, float delay,
                        int repeat);
  bool isBlockInput_ = false;
  bool isTimeBlock_ = false;
  static inline int holds_ = 0;
};

}  // namespace farm
