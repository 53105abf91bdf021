#include "support/GlobalState.h"

#include <memory>

#include "ads/AdsPlugin.h"
#include "ads/InitializationCheck.h"
#include "platform/anim/AnimatorController.h"
#include "platform/app/Network.h"
#include "platform/app/Settings.h"
#include "platform/app/Url.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThread.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/input/PointerInput.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Fonts.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/sdk/ads/BannerAdsSdk.h"
#include "platform/sdk/ads/MediationAdsSdk.h"
#include "platform/sdk/analytics/AttributionSdk.h"
#include "platform/sdk/analytics/EventsSdk.h"
#include "platform/store/DataFolder.h"
#include "platform/store/PrefStore.h"
#include "shell/BorderFit.h"
#include "shell/GeneralSettings.h"
#include "support/ScratchFolder.h"

namespace platform::testing {
namespace {

// What the program started with, taken before the first test changed anything.
const std::string& StartAssetRoot() {
  static const std::string root = AssetRoot();
  return root;
}

}  // namespace

const std::string& TestDataFolder() {
  static const ScratchFolder folder("data");
  static const std::string data = folder / "data";
  return data;
}

void ResetGlobalState() {
  MainThread::MarkMainThread();
  MainThread::RunQueued();

  // Clocks (the mixer's pause clock first: it reads real time), chance and faults.
  AudioSystem::Instance().SetPaused(false);
  Time::Reset();
  Random::Seed(kTestSeed);
  Engine::SetFaultsFatal(true);

  // The trace, settings (overrides included), the network, links and the asset tree.
  Trace::Close();
  Settings::Instance().Clear();
  Network::SetOffline(false);
  Url::SetOpenHook(nullptr);
  Url::SetHeadless(false);
  SetAssetRoot(StartAssetRoot());
  Camera::SetScreenSize(1920, 1080);

  // Engine systems and caches.
  Physics2D::Reset();
  PointerInput::Reset();
  AnimationLibrary::Clear();
  SpriteAtlas::Instance().Clear();
  Fonts::Instance().Clear();
  AudioClip::ClearCache();
  for (AudioKind kind : {AudioKind::Background, AudioKind::Repeat, AudioKind::Effect}) {
    AudioSystem::Instance().SetMuted(kind, false);
  }
  MainThread::SetHeld(false);

  // SDKs a test installed: back to the desktop stand-ins.
  BannerAdsSdk::SetInstance(nullptr);
  MediationAdsSdk::SetInstance(nullptr);
  EventsSdk::SetInstance(nullptr);
  AttributionSdk::SetInstance(nullptr);

  // Stored data: an empty store in the program's own folder, never the user's.
  DataFolder::Set(TestDataFolder());
  PrefStore::Instance().SetDeferred(false);
  PrefStore::Instance().Open(TestDataFolder());
  PrefStore::Instance().DeleteAll();

  // The game's static flags.
  farm::GeneralSettings::ResetForTests();
  farm::BorderFit::PositionX = 0;
  farm::InitializationCheck::ResetForTests();
  farm::AdsPlugin::currentTimerInter = 0;
  farm::AdsPlugin::showInter = true;
}

}  // namespace platform::testing
