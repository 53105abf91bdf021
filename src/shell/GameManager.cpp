/*
 * Keeps the input block and forwards sound requests to a sound manager. Blocking and unblocking
 * both end in SetBlock, which writes the shared flag and the instance's copy together. Unblocking
 * is refused while a timed block runs or a hold lives, so when the two overlap, the later end
 * opens input again. The sound shortcuts pick a type and a channel and end in PlaySound or
 * StopSound, which find their target through Sounds. Timed blocks and delayed sounds run as
 * routines on this component.
 */
#include "shell/GameManager.h"

#include "platform/app/App.h"
#include "platform/core/Trace.h"
#include "platform/core/TypeRegistry.h"
#include "shell/SoundManager.h"

namespace farm {

FARM_REGISTER_COMPONENT(GameManager);

void GameManager::Describe(Schema<GameManager>& s) {
  using Self = GameManager;
  s.Field("SoundManager", &Self::SoundManagerRef)
      .Method("BlockInput", &Self::BlockInputCall)
      .Method("UnblockInput", &Self::UnblockInputCall)
      .Method("BlockInputForTime", &Self::BlockInputForTimeCall)
      .Method("PlayUiSound", static_cast<void (Self::*)(const std::string&)>(&Self::PlayUiSound))
      .Method("PlayFarmSound",
              static_cast<void (Self::*)(const std::string&)>(&Self::PlayFarmSound))
      .Method("PlayBackgroundSound", &Self::PlayBackgroundSound)
      .Method("PlayRepeatSound", &Self::PlayRepeatSound)
      .Method("StopRepeatSound", &Self::StopRepeatSound)
      .Method("PlaySecondSound",
              static_cast<void (Self::*)(const std::string&)>(&Self::PlaySecondSound))
      .Method("StopSecondSound", &Self::StopSecondSound)
      .Method("Exit", &Self::Exit);
}

void GameManager::Awake() {
  // This override replaces the base Awake, so the singleton's own set-up has to be called by name.
  Singleton<GameManager>::Awake();
  GeneralSettings::MeasureScreenDifferenceOnce();
}

// The main camera may wake after the game manager.
void GameManager::Start() { GeneralSettings::MeasureScreenDifferenceOnce(); }

// --- Input block ---

void GameManager::SetBlock(bool blocked) {
  // Compared before the write, so that repeated calls with the same value leave no trace entry.
  bool changed = GeneralSettings::IsBlockInput != blocked;
  GeneralSettings::IsBlockInput = blocked;
  isBlockInput_ = blocked;
  if (changed) Trace::Write("block", {{"on", blocked}});
}

void GameManager::BlockInput() { Instance().SetBlock(true); }

void GameManager::UnblockInput() {
  GameManager& gm = Instance();
  // The request is dropped, not queued: the end of the timed block or of the last hold calls here
  // again.
  if (gm.isTimeBlock_ || holds_ > 0) return;
  gm.SetBlock(false);
}

GameManager::InputHold::InputHold() {
  // Counted before blocking, so from here on UnblockInput has no effect until the destructor
  // lowers the count.
  ++holds_;
  // A sequence takes over input that is blocked already: traced, so that each sequence's block
  // can be measured from its own start.
  if (GeneralSettings::IsBlockInput) Trace::Write("block", {{"on", true}, {"again", true}});
  BlockInput();
}

GameManager::InputHold::~InputHold() {
  if (holds_ > 0) --holds_;
  // With two holds alive the first to go leaves 1 and changes nothing; the second reaches 0 and
  // asks for the unblock, which a running timed block still refuses. HasInstance comes first
  // because UnblockInput goes through Instance().
  if (holds_ == 0 && HasInstance()) UnblockInput();
}

bool GameManager::IsInputHeld() { return holds_ > 0; }

void GameManager::BlockInputForTime(float seconds) {
  GameManager& gm = Instance();
  // Started on the manager, so the block's end does not depend on the object that asked for it.
  gm.StartRoutine(gm.TimedBlock(seconds));
}

bool GameManager::IsBlockInput() { return Instance().isBlockInput_; }

RoutineHandle GameManager::StartGlobalRoutine(Routine routine) {
  return Instance().StartRoutine(std::move(routine));
}

// Timed blocks do not nest: the first to end clears the flag for all.
Routine GameManager::TimedBlock(float seconds) {
  BlockInput();
  isTimeBlock_ = true;
  co_await Seconds(seconds);
  // Cleared before the call below, which would otherwise return early and leave input blocked.
  isTimeBlock_ = false;
  UnblockInput();
}

// --- Sounds ---

SoundManager* GameManager::Sounds() {
  if (SoundManager* sm = SoundManagerRef.Get()) return sm;
  if (Scene* scene = GetGameObject() ? GetGameObject()->GetScene() : Scene::Current()) {
    if (SoundManager* found = scene->FindObjectOfType<SoundManager>(true)) {
      // Remembered, so later sounds skip the scene search for as long as the handle resolves.
      SoundManagerRef = Handle<SoundManager>(found);
      return found;
    }
  }
  LogWarning("GameManager: no sound manager");
  return nullptr;
}

void GameManager::PlaySound(SoundType type, const std::string& soundName, int sourceIndex) {
  if (SoundManager* sm = Sounds()) sm->Play(type, soundName, sourceIndex);
}

void GameManager::StopSound(SoundType type, int sourceIndex) {
  if (SoundManager* sm = Sounds()) sm->Stop(type, sourceIndex);
}

void GameManager::PlayUiSound(const std::string& soundName) {
  PlaySound(SoundType::UI, soundName, 0);
}

void GameManager::PlayUiSoundOn(const std::string& soundName, int sourceIndex) {
  PlaySound(SoundType::UI, soundName, sourceIndex);
}

void GameManager::PlayFarmSound(const std::string& soundName) {
  PlaySound(SoundType::Farm, soundName, 0);
}

void GameManager::PlayFarmSound(const std::string& soundName, int sourceIndex) {
  PlaySound(SoundType::Farm, soundName, sourceIndex);
}

void GameManager::PlayBackgroundSound(const std::string& soundName) {
  PlaySound(SoundType::Background, soundName, 0);
}

void GameManager::PlayRepeatSound(const std::string& soundName) {
  // Channel -1 of the Farm type is shared with StopRepeatSound; the two must name the same one.
  PlaySound(SoundType::Farm, soundName, -1);
}

void GameManager::StopRepeatSound() { StopSound(SoundType::Farm, -1); }

void GameManager::PlaySecondSound(const std::string& soundName) {
  PlaySound(SoundType::Farm, soundName, 1);
}

void GameManager::PlaySecondSound(SoundType type, const std::string& soundName) {
  PlaySound(type, soundName, 1);
}

// Stops channel 1 of the given type only: a sound begun by PlaySecondSound with just a name needs
// Farm here.
void GameManager::StopSecondSound(SoundType type) { StopSound(type, 1); }

void GameManager::PlaySoundWithDelay(SoundType type, const std::string& soundName, int sourceIndex,
                                     float delay) {
  // The routine takes the name by value, since the caller's string may be gone when the delay
  // ends.
  StartRoutine(DelayedSound(type, soundName, sourceIndex, delay));
}

void GameManager::PlayAndRepeatSound(SoundType type, const std::string& soundName, int sourceIndex,
                                     float delay, int repeat) {
  StartRoutine(RepeatedSound(type, soundName, sourceIndex, delay, repeat));
}

// Delayed and repeated plays use the channel the caller names.
Routine GameManager::DelayedSound(SoundType type, std::string soundName, int sourceIndex,
                                  float delay) {
  co_await Seconds(delay);
  PlaySound(type, soundName, sourceIndex);
}

// Heard repeat + 1 times: at once, then every `delay` seconds.
Routine GameManager::RepeatedSound(SoundType type, std::string soundName, int sourceIndex,
                                   float delay, int repeat) {
  PlaySound(type, soundName, sourceIndex);
  // With repeat 2 and delay 0.5 the plays fall at 0, 0.5 and 1 s. A repeat of 0 or less leaves
  // just the first play.
  while (repeat > 0) {
    --repeat;
    co_await Seconds(delay);
    PlaySound(type, soundName, sourceIndex);
  }
}

void GameManager::Exit() {
  PlayUiSound("ExitButton");
  if (App* app = App::Instance()) app->Quit();
}

}  // namespace farm
