/*
 * Checks that the parents' corner opens only after a right answer at the gate, and that its two
 * switches change the stored flag, the muting and the picture together. Opening takes two steps:
 * the corner's Open puts the question to the gate, and the gate's right answer then shows the
 * corner. A corner applies the stored choices as it wakes, so flags have to be written before
 * MakeCorner. Settings, preferences and mutes live in singletons shared by all tests, which is why
 * TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parents/GateFixture.h"
#include "parents/ParentsCorner.h"
#include "parents/SoundPreferences.h"
#include "platform/app/Settings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/store/PrefStore.h"
#include "shell/GameManager.h"
#include "shell/PrefKeys.h"
#include "shell/ShellFixture.h"

namespace farm {
namespace {

using platform::AudioKind;
using platform::AudioSystem;
using testing::LogRecorder;
using testing::MakeGate;
using testing::ShellTest;
using testing::ScratchFolder;

bool Muted(AudioKind kind) { return AudioSystem::Instance().IsMuted(kind); }

// The corner as scenes/parents/parents.json wires it, over a preference store of its own, with
// the gate beside it.
class CornerTest : public ShellTest {
 protected:
  void SetUp() override {
    // The gate has to be on: with it off a request passes at once, and the checks that the corner
    // stays closed would fail.
    ASSERT_TRUE(Settings::Instance().LoadFromTexts({{"parents", R"({"gate": true})"}}));
    ASSERT_TRUE(PrefStore::Instance().Open(data_.Path()));
    GoLive();
    gate = MakeGate(scene());
  }
  void TearDown() override {
    // Mutes outlast the scene, so a switch left off here would silence the channels for later
    // tests too.
    for (AudioKind kind : {AudioKind::Background, AudioKind::Repeat, AudioKind::Effect}) {
      AudioSystem::Instance().SetMuted(kind, false);
    }
    PrefStore::Instance().DeleteAll();
    Settings::Instance().Clear();
  }

  ParentsCorner* MakeCorner() {
    // The root stays inactive until its handles are set, because activating it wakes the corner,
    // which already needs them to apply and show the stored choices.
    GameObject* root = Make("Corner", nullptr, false);
    auto* corner = root->AddComponent<ParentsCorner>();
    GameObject* view = Make("View", root, false);
    GameObject* panel = Make("Panel", view);
    auto item = [&](const std::string& name) {
      GameObject* g = Make(name, panel);
      Make("On", g);
      // Off starts hidden, so each item shows exactly one picture from the beginning.
      Make("Off", g, false);
      return Handle<GameObject>(g);
    };
    corner->View = Handle<GameObject>(view);
    corner->Panel = Handle<GameObject>(panel);
    corner->Music = item("Music");
    corner->Sounds = item("Sounds");
    root->SetActive(true);
    return corner;
  }
  // Which of the item's two pictures shows: "On" or "Off".
  static std::string Shown(const Handle<GameObject>& item) {
    bool on = item->Find("On")->ActiveSelf();
    bool off = item->Find("Off")->ActiveSelf();
    // Returns a text that matches neither "On" nor "Off", so a wrong pair of pictures fails the
    // comparison and names itself in the output.
    if (on == off) return "both or neither";
    return on ? "On" : "Off";
  }
  // Open only asks; the corner shows once the gate has its right answer.
  ParentsCorner* OpenCorner() {
    ParentsCorner* corner = MakeCorner();
    corner->Open();
    gate->OnRightAnswer();
    EXPECT_TRUE(corner->IsOpen());
    return corner;
  }

  ScratchFolder data_;
  ParentalGate* gate = nullptr;
};

TEST_F(CornerTest, TheCornerOpensOnlyThroughTheGate) {
  ParentsCorner* corner = MakeCorner();
  corner->Open();
  EXPECT_TRUE(gate->IsOpen());
  EXPECT_FALSE(corner->IsOpen());
  gate->OnWrongAnswer();
  EXPECT_FALSE(corner->IsOpen());
  EXPECT_FALSE(corner->View->ActiveSelf());
  // A wrong answer refuses that one request only. Asking again must bring up a new question that
  // can still be passed.
  corner->Open();
  gate->OnRightAnswer();
  EXPECT_TRUE(corner->IsOpen());
  EXPECT_TRUE(corner->View->ActiveSelf());
  EXPECT_EQ(Shown(corner->Music), "On");
  EXPECT_EQ(Shown(corner->Sounds), "On");
  corner->Close();
  EXPECT_FALSE(corner->IsOpen());
  EXPECT_FALSE(corner->View->ActiveSelf());
}

TEST_F(CornerTest, TheTitleButtonIgnoresTapsWhileInputIsBlocked) {
  ParentsCorner* corner = MakeCorner();
  GeneralSettings::IsBlockInput = true;
  corner->Open();
  EXPECT_FALSE(gate->IsOpen());
  // The flag is static and would otherwise stay set for whatever runs next.
  GeneralSettings::IsBlockInput = false;
}

// Each switch is stored and heard at once: music is the background channel, sounds the repeat
// and effect channels.
TEST_F(CornerTest, EachSwitchIsStoredAndAppliedAtOnce) {
  // music picks the switch to press; musicOn and soundsOn are the state expected of both switches
  // afterwards.
  struct Step {
    const char* name;
    bool music;  // else sounds
    bool musicOn, soundsOn;
  };
  // The steps build on one another with the same corner, so their order matters. After SoundsOff
  // both are off, and MusicOn must then bring back the music while sounds stay off.
  const Step steps[] = {
      {"MusicOff", true, false, true},
      {"SoundsOff", false, false, false},
      {"MusicOn", true, true, false},
      {"SoundsOn", false, true, true},
  };
  ParentsCorner* corner = OpenCorner();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // A new recorder for each step, so a line logged by an earlier step cannot satisfy the check.
    LogRecorder log;
    if (s.music) {
      corner->ToggleMusic();
    } else {
      corner->ToggleSounds();
    }
    // The stored flags say "off", the reverse of the expected values, hence the negation.
    EXPECT_EQ(PrefKeys::ReadFlag(PrefKeys::MusicOff), !s.musicOn);
    EXPECT_EQ(PrefKeys::ReadFlag(PrefKeys::SoundsOff), !s.soundsOn);
    EXPECT_EQ(Muted(AudioKind::Background), !s.musicOn);
    EXPECT_EQ(Muted(AudioKind::Repeat), !s.soundsOn);
    EXPECT_EQ(Muted(AudioKind::Effect), !s.soundsOn);
    EXPECT_EQ(Shown(corner->Music), s.musicOn ? "On" : "Off");
    EXPECT_EQ(Shown(corner->Sounds), s.soundsOn ? "On" : "Off");
    const std::string line = s.music ? std::string("Music ") + (s.musicOn ? "on" : "off")
                                     : std::string("Sounds ") + (s.soundsOn ? "on" : "off");
    EXPECT_TRUE(log.Has(line));
  }
}

TEST_F(CornerTest, SwitchesDoNothingWhileTheCornerIsClosed) {
  ParentsCorner* corner = MakeCorner();
  corner->ToggleMusic();
  corner->ToggleSounds();
  // Looks for the key itself and not its value, so even storing the default would be caught.
  EXPECT_FALSE(PrefStore::Instance().HasKey(PrefKeys::MusicOff));
  EXPECT_FALSE(Muted(AudioKind::Background));
  EXPECT_FALSE(Muted(AudioKind::Effect));
}

// A restart: the stored choices hold from the corner's waking on, before it is ever opened.
TEST_F(CornerTest, StoredChoicesApplyWhenTheGameStarts) {
  struct Case {
    const char* name;
    bool musicOff, soundsOff;
    const char* line;
  };
  const Case cases[] = {
      {"Neither", false, false, "Sound preferences: music on, sounds on"},
      {"MusicOff", true, false, "Sound preferences: music off, sounds on"},
      {"SoundsOff", false, true, "Sound preferences: music on, sounds off"},
      {"BothOff", true, true, "Sound preferences: music off, sounds off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both flags are written in every case, true or false, so nothing carries over from the case
    // before.
    PrefKeys::WriteFlag(PrefKeys::MusicOff, c.musicOff);
    PrefKeys::WriteFlag(PrefKeys::SoundsOff, c.soundsOff);
    LogRecorder log;
    ParentsCorner* corner = MakeCorner();
    // These are read before the corner is opened: waking alone must have applied the choices.
    EXPECT_EQ(Muted(AudioKind::Background), c.musicOff);
    EXPECT_EQ(Muted(AudioKind::Effect), c.soundsOff);
    EXPECT_EQ(Muted(AudioKind::Repeat), c.soundsOff);
    EXPECT_TRUE(log.Has(c.line));
    corner->Open();
    gate->OnRightAnswer();
    EXPECT_EQ(Shown(corner->Music), c.musicOff ? "Off" : "On");
    EXPECT_EQ(Shown(corner->Sounds), c.soundsOff ? "Off" : "On");
    // The old corner has to be gone before the next case builds its own, and the frame lets the
    // removal go through.
    platform::Destroy(&corner->Owner());
    Frame();
  }
}

TEST_F(CornerTest, TheTitleButtonFindsTheCornerOrSaysThereIsNone) {
  auto* button = Make("CornerButton")->AddComponent<ParentsCornerButton>();
  {
    LogRecorder log;
    button->Open();
    EXPECT_FALSE(gate->IsOpen());
    EXPECT_TRUE(
        log.Has("CornerButton: there is no parents' corner in the scene", LogLevel::Warning));
  }
  // The corner is made after the button, so the button can only find it by looking at the moment
  // of the tap.
  ParentsCorner* corner = MakeCorner();
  button->Open();
  EXPECT_TRUE(gate->IsOpen());
  gate->OnRightAnswer();
  EXPECT_TRUE(corner->IsOpen());
}

}  // namespace
}  // namespace farm
