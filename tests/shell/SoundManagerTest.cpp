/*
 * Checks how the sound manager loads its clips, picks a channel for each play or stop, and answers
 * requests it cannot meet. Clip files are written to a scratch asset folder, a manager is built
 * over named child channels, and the tests read back which clip each channel holds and whether it
 * plays. Loading happens when the manager wakes, or earlier if a play comes first, so files,
 * settings and log recorders have to be in place before that point. Clips are looked up by type
 * and name together. Farm and UI sounds share the effect channels and the repeat channel, and
 * Random sounds share the background channel.
 */
#include "shell/SoundManager.h"

#include <gtest/gtest.h>

#include <set>

#include "ShellFixture.h"
#include "platform/app/Settings.h"

namespace farm {
namespace {

using testing::LogRecorder;
using testing::ShellTest;

class SoundManagerTest : public ShellTest {
 protected:
  // The files must exist before a manager wakes, because it loads its holders then. They are empty
  // WAV files, enough for a clip to load and be assigned without a sound device.
  void SetUp() override {
    WriteClips("Farm", {"CowSound", "GainCoins", "BugFly"});
    WriteClips("Ui", {"EnterButton"});
    WriteClips("Music", {"StartScene", "GameChooseMenu"});
    WriteClips("Random", {"TuneA", "TuneB", "TuneC"});
    GoLive();
  }
  // One holder for each type used here: the folder, the type its clips are filed under, and the
  // names. The Music folder is filed as Background, so folder and type names need not match.
  SoundManager* Standard(int effects = 5) {
    return MakeSoundManager({{"Farm", SoundType::Farm, {"CowSound", "GainCoins", "BugFly"}},
                             {"Ui", SoundType::UI, {"EnterButton"}},
                             {"Music", SoundType::Background, {"StartScene", "GameChooseMenu"}},
                             {"Random", SoundType::Random, {"TuneA", "TuneB", "TuneC"}}},
                            effects);
  }
};

TEST_F(SoundManagerTest, LoadsEveryHolderByTypeAndName) {
  SoundManager* sm = Standard();
  EXPECT_EQ(sm->ClipCount(SoundType::Farm), 3u);
  EXPECT_EQ(sm->ClipCount(SoundType::UI), 1u);
  EXPECT_EQ(sm->ClipCount(SoundType::Background), 2u);
  EXPECT_EQ(sm->ClipCount(SoundType::Random), 3u);
  ASSERT_TRUE(sm->Clip(SoundType::Farm, "CowSound"));
  EXPECT_EQ(sm->Clip(SoundType::Farm, "CowSound")->File(), "sound/Farm/CowSound.wav");
  // Names are per type.
  EXPECT_FALSE(sm->Clip(SoundType::UI, "CowSound"));
}

TEST_F(SoundManagerTest, MissingClipIsAWarningWithNameAndFolder) {
  // The recorder has to exist before the manager is made, because the warning is logged while it
  // wakes.
  LogRecorder log;
  SoundManager* sm = MakeSoundManager({{"Farm", SoundType::Farm, {"CowSound", "NoSuchSound"}}});
  // One missing file does not stop the rest of its holder from loading.
  EXPECT_EQ(sm->ClipCount(SoundType::Farm), 1u);
  EXPECT_EQ(log.Find("NoSuchSound", LogLevel::Warning),
            (std::vector<std::string>{"Sound with name: \"NoSuchSound\" and path: \"Farm\""}));
}

// Both holders are of type Farm, so the two clips meet under the same type and name although their
// folders differ. The first stays and the second is dropped with a warning. The folder is compared
// because both clips have the same name.
TEST_F(SoundManagerTest, DuplicateNameKeepsTheFirstClip) {
  WriteClips("Other", {"CowSound"});
  LogRecorder log;
  SoundManager* sm = MakeSoundManager(
      {{"Farm", SoundType::Farm, {"CowSound"}}, {"Other", SoundType::Farm, {"CowSound"}}});
  ASSERT_TRUE(sm->Clip(SoundType::Farm, "CowSound"));
  EXPECT_EQ(sm->Clip(SoundType::Farm, "CowSound")->Folder(), "sound/Farm");
  EXPECT_EQ(log.Find("already added", LogLevel::Warning),
            (std::vector<std::string>{"Sound with name: CowSound already added"}));
}

// Which channel each play lands on.
struct PlayCase {
  const char* name;
  SoundType type;
  std::string sound;
  // An effect channel from 0 up, or -1 for the repeat channel; Background does not look at it.
  int index;
  std::string channel;  // "Background", "Repeat" or "Effect<n>"
};

class SoundPlayTest : public SoundManagerTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(SoundPlayTest, PlaysOnTheChannelOfItsTypeAndIndex) {
  const PlayCase& c = GetParam();
  SoundManager* sm = Standard();
  sm->Play(c.type, c.sound, c.index);
  GameObject* root = sm->GetGameObject();
  // Goes through all the children, not just the expected one, so a sound that also landed on a
  // second channel would fail.
  for (auto& child : root->Children()) {
    auto* source = child->GetComponent<AudioSource>();
    Handle<AudioSource> h(source);
    if (child->Name == c.channel) {
      EXPECT_EQ(ClipOn(h), c.sound) << child->Name;
      EXPECT_TRUE(source->IsPlaying()) << child->Name;
    } else {
      EXPECT_EQ(ClipOn(h), "") << child->Name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Channels, SoundPlayTest,
    ::testing::Values(PlayCase{"FarmOn0", SoundType::Farm, "CowSound", 0, "Effect0"},
                      PlayCase{"FarmOn3", SoundType::Farm, "GainCoins", 3, "Effect3"},
                      PlayCase{"FarmOn4", SoundType::Farm, "GainCoins", 4, "Effect4"},
                      PlayCase{"FarmRepeat", SoundType::Farm, "BugFly", -1, "Repeat"},
                      PlayCase{"UiOn1", SoundType::UI, "EnterButton", 1, "Effect1"},
                      PlayCase{"UiRepeat", SoundType::UI, "EnterButton", -1, "Repeat"},
                      PlayCase{"BackgroundIgnoresIndex", SoundType::Background, "StartScene", 3,
                               "Background"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerTest, SecondPlayOnAChannelCutsTheFirst) {
  SoundManager* sm = Standard();
  sm->Play(SoundType::Farm, "CowSound", 3);
  sm->Play(SoundType::Farm, "GainCoins", 3);
  EXPECT_EQ(ClipOn(sm->AudioSources[3]), "GainCoins");
  EXPECT_TRUE(sm->AudioSources[3]->IsPlaying());
  // UI and Farm share the channels: the last one started owns it.
  sm->Play(SoundType::UI, "EnterButton", 3);
  EXPECT_EQ(ClipOn(sm->AudioSources[3]), "EnterButton");
}

// The clip is looked up before the channel is touched. A wrong name therefore costs a log line and
// leaves the running sound alone.
TEST_F(SoundManagerTest, UnknownNameLogsAndLeavesTheChannelPlaying) {
  SoundManager* sm = Standard();
  sm->Play(SoundType::Farm, "CowSound", 0);
  LogRecorder log;
  sm->Play(SoundType::Farm, "Nope", 0);
  sm->Play(SoundType::UI, "CowSound", 0);  // a Farm name is unknown as UI
  EXPECT_TRUE(log.Has("Clip with name \" Nope \" not found)"));
  EXPECT_TRUE(log.Has("Clip with name \" CowSound \" not found)"));
  EXPECT_EQ(ClipOn(sm->AudioSources[0]), "CowSound");
  EXPECT_TRUE(sm->AudioSources[0]->IsPlaying());
}

// Neither the name nor the index matters for Random: even the name of a real Background clip,
// passed on every other play, does not get that clip played, and effect channel 2 stays empty.
// Sixty draws are ample for three clips to turn up, and the fixture's fixed seed makes the draws
// the same on each run.
TEST_F(SoundManagerTest, RandomPlaysOneOfTheRandomClipsOnTheBackgroundChannel) {
  SoundManager* sm = Standard();
  std::set<std::string> heard;
  for (int i = 0; i < 60; ++i) {
    sm->Play(SoundType::Random, i % 2 ? "StartScene" : "whatever", 2);
    heard.insert(ClipOn(sm->BackgroundAudio));
    EXPECT_EQ(ClipOn(sm->AudioSources[2]), "");
  }
  EXPECT_EQ(heard, (std::set<std::string>{"TuneA", "TuneB", "TuneC"}));
}

// Random music sits on the background channel, but stopping it goes by the type given: Random is
// ignored and Background clears the channel, whatever started the sound there. The index 4 has no
// effect.
TEST_F(SoundManagerTest, StopOfBackgroundSilencesRandomMusic) {
  SoundManager* sm = Standard();
  sm->Play(SoundType::Random, "", 0);
  ASSERT_TRUE(sm->BackgroundAudio->IsPlaying());
  sm->Stop(SoundType::Random, 0);
  EXPECT_TRUE(sm->BackgroundAudio->IsPlaying()) << "stopping Random does nothing";
  sm->Stop(SoundType::Background, 4);
  EXPECT_FALSE(sm->BackgroundAudio->IsPlaying());
  EXPECT_EQ(ClipOn(sm->BackgroundAudio), "");
}

// Which channels a Stop silences, after every channel was started.
struct StopCase {
  const char* name;
  SoundType type;
  int index;
  std::string stopped;  // "" when none
};

class SoundStopTest : public SoundManagerTest, public ::testing::WithParamInterface<StopCase> {};

// All seven channels are started first: background, repeat and five effects. That way a stop that
// reaches too far shows as well as one that does nothing. Stopping also clears the clip, so an
// empty clip and silence have to go together.
TEST_P(SoundStopTest, StopsOneChannelAndClearsItsClip) {
  const StopCase& c = GetParam();
  SoundManager* sm = Standard();
  sm->Play(SoundType::Background, "StartScene", 0);
  sm->Play(SoundType::Farm, "BugFly", -1);
  for (int i = 0; i < 5; ++i) sm->Play(SoundType::Farm, "CowSound", i);
  sm->Stop(c.type, c.index);
  for (auto& child : sm->GetGameObject()->Children()) {
    Handle<AudioSource> h(child->GetComponent<AudioSource>());
    // No channel has an empty name, so for the cases with "" each of them must still be playing.
    bool stopped = child->Name == c.stopped;
    EXPECT_EQ(h->IsPlaying(), !stopped) << child->Name;
    EXPECT_EQ(ClipOn(h).empty(), stopped) << child->Name;
  }
}

// UI can play on the repeat channel with -1 but cannot stop it that way; Farm can. With five
// channels the last index is 4, so 5 is the first one past the end, and stopping it changes
// nothing.
INSTANTIATE_TEST_SUITE_P(Channels, SoundStopTest,
                         ::testing::Values(StopCase{"FarmEffect", SoundType::Farm, 2, "Effect2"},
                                           StopCase{"FarmRepeat", SoundType::Farm, -1, "Repeat"},
                                           StopCase{"UiEffect", SoundType::UI, 1, "Effect1"},
                                           StopCase{"Background", SoundType::Background, 3,
                                                    "Background"},
                                           StopCase{"RandomDoesNothing", SoundType::Random, 0, ""},
                                           StopCase{"UiHasNoRepeatStop", SoundType::UI, -1, ""},
                                           StopCase{"PastTheLastChannel", SoundType::Farm, 5, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Out-of-range requests are logged and play nothing (instead of reading past the lists).
struct BadPlayCase {
  const char* name;
  SoundType type;
  int index;
  int effects;
  // Whether a Random holder is loaded; without one there is nothing to draw from.
  bool randomClips;
  std::string logged;
};

class SoundBadPlayTest : public SoundManagerTest,
                         public ::testing::WithParamInterface<BadPlayCase> {};

// Only Farm's CowSound and, if asked for, one Random clip are loaded. The name is valid for the
// Farm cases, so it is the index alone that makes them fail, and Random takes no notice of it.
TEST_P(SoundBadPlayTest, LogsAndPlaysNothing) {
  const BadPlayCase& c = GetParam();
  std::vector<SoundHolder> holders{{"Farm", SoundType::Farm, {"CowSound"}}};
  if (c.randomClips) holders.push_back({"Random", SoundType::Random, {"TuneA"}});
  SoundManager* sm = MakeSoundManager(holders, c.effects);
  // Started after loading, so that the warning found below comes from the play itself.
  LogRecorder log;
  sm->Play(c.type, "CowSound", c.index);
  EXPECT_TRUE(log.Has(c.logged, LogLevel::Warning));
  for (auto& child : sm->GetGameObject()->Children()) {
    EXPECT_FALSE(child->GetComponent<AudioSource>()->IsPlaying()) << child->Name;
  }
}

// -1 is the repeat channel, which makes -2 the first negative index with no meaning.
// NoEffectChannels wires none, and as no audio setting is loaded here, it counts on the manager
// not making any itself; even index 0 is then out of range.
INSTANTIATE_TEST_SUITE_P(
    Guards, SoundBadPlayTest,
    ::testing::Values(BadPlayCase{"IndexPastLast", SoundType::Farm, 5, 5, true, "no channel 5"},
                      BadPlayCase{"NegativeIndex", SoundType::Farm, -2, 5, true, "no channel -2"},
                      BadPlayCase{"NoEffectChannels", SoundType::Farm, 0, 0, true, "no channel 0"},
                      BadPlayCase{"RandomWithoutClips", SoundType::Random, 0, 5, false,
                                  "no Random sounds"}),
    [](const auto& info) { return std::string(info.param.name); });

// The game plays on effect channels 0 to 4 (audio.effectChannels 5): a scene that wires fewer
// gets the others made when the manager wakes, so a sound on the last one is heard.
struct ChannelCountCase {
  const char* name;
  // channels is the larger of the other two: 4 wired and 5 set give 5, while 6 wired and 5 set
  // stay 6, as wired channels are not taken away.
  int wired, set, channels;
};

class EffectChannelCountTest : public SoundManagerTest,
                               public ::testing::WithParamInterface<ChannelCountCase> {};

TEST_P(EffectChannelCountTest, TheSetNumberOfChannelsIsThere) {
  const ChannelCountCase& c = GetParam();
  // Loaded before the manager is made, because the missing channels are created as it wakes.
  ASSERT_TRUE(Settings::Instance().LoadFromTexts(
      {{"audio", "{\"effectChannels\": " + std::to_string(c.set) + "}"}}));
  SoundManager* sm = MakeSoundManager({{"Farm", SoundType::Farm, {"GainCoins"}}}, c.wired);
  ASSERT_EQ(static_cast<int>(sm->AudioSources.size()), c.channels);
  for (int i = 0; i < c.channels; ++i) {
    ASSERT_TRUE(sm->AudioSources[i]) << i;
    // Channels made by the manager carry on the numbering of the wired ones: with four wired, the
    // new one at index 4 is Effect4. List order and names have to agree for this to hold.
    EXPECT_EQ(sm->AudioSources[i]->Owner().Name, "Effect" + std::to_string(i));
    EXPECT_EQ(sm->AudioSources[i]->Kind, AudioKind::Effect);
  }
  // Plays on the last channel, which is one the manager made itself in the cases with fewer wired
  // than set.
  sm->Play(SoundType::Farm, "GainCoins", c.channels - 1);
  EXPECT_EQ(ClipOn(sm->AudioSources[c.channels - 1]), "GainCoins");
}

INSTANTIATE_TEST_SUITE_P(Counts, EffectChannelCountTest,
                         ::testing::Values(ChannelCountCase{"FourWired", 4, 5, 5},
                                           ChannelCountCase{"NoneWired", 0, 5, 5},
                                           ChannelCountCase{"AllWired", 5, 5, 5},
                                           ChannelCountCase{"MoreWiredThanSet", 6, 5, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The manager is still inactive when Play is called, so it has not loaded yet and Play has to do
// it first. Path is left at its default, which must lead to the same sound folder. A second load
// on waking would meet CowSound again and log "already added".
TEST_F(SoundManagerTest, PlayBeforeCreationLoadsFirst) {
  GameObject* root = Make("Late", nullptr, false);
  auto* sm = root->AddComponent<SoundManager>();
  sm->Holders = {{"Farm", SoundType::Farm, {"CowSound"}}};
  GameObject* channel = Make("Effect0", root);
  sm->AudioSources.push_back(Handle<AudioSource>(channel->AddComponent<AudioSource>()));
  sm->Play(SoundType::Farm, "CowSound", 0);
  EXPECT_EQ(ClipOn(sm->AudioSources[0]), "CowSound");
  LogRecorder log;
  root->SetActive(true);  // waking does not load a second time
  EXPECT_FALSE(log.Has("already added"));
  EXPECT_EQ(sm->ClipCount(SoundType::Farm), 1u);
}

}  // namespace
}  // namespace farm

namespace farm {
namespace {

// The build's sound manifest: every sound it lists loads, by the type its folder is named after,
// beside the holders written in the scene; a broken manifest is an error naming it and adds
// nothing.
struct ManifestCase {
  const char* name;
  const char* manifest;  // written to sound/sounds.json; null: no file
  // The clips expected per type once the manager is awake. ui counts the holder's clip, since no
  // manifest here lists one.
  size_t farm, random, ui;
  const char* error;  // a part of the error logged; "" for none
};

// Built on the plain fixture and not on SoundManagerTest, so that each case writes its own clips
// and manifest before the scene goes live.
class SoundManifestTest : public testing::ShellTest,
                          public ::testing::WithParamInterface<ManifestCase> {};

TEST_P(SoundManifestTest, LoadsWhatTheManifestListsBesideTheHolders) {
  const ManifestCase& c = GetParam();
  WriteClips("Farm", {"CowSound", "GainCoins"});
  WriteClips("Random", {"TuneA"});
  WriteClips("Ui", {"EnterButton"});
  // For the null case no file is written although the manager is still given its path, which makes
  // it an unreadable manifest and not a manager without one.
  if (c.manifest) assets_.Write("sound/sounds.json", c.manifest);
  GoLive();
  LogRecorder log;
  GameObject* root = Make("Sounds", nullptr, false);
  auto* sm = root->AddComponent<SoundManager>();
  sm->Manifest = "sound/sounds.json";
  sm->Holders = {{"Ui", SoundType::UI, {"EnterButton"}}};
  root->SetActive(true);
  EXPECT_EQ(sm->ClipCount(SoundType::Farm), c.farm);
  EXPECT_EQ(sm->ClipCount(SoundType::Random), c.random);
  // The UI clip comes from the holder, so it has to be there even when the manifest is missing or
  // broken.
  EXPECT_EQ(sm->ClipCount(SoundType::UI), c.ui) << "the holders load either way";
  if (std::string(c.error).empty()) {
    EXPECT_TRUE(log.At(LogLevel::Error).empty());
  } else {
    // Fatal on purpose: the next line reads the first entry, which does not exist in an empty
    // list.
    ASSERT_FALSE(log.At(LogLevel::Error).empty());
    EXPECT_NE(log.At(LogLevel::Error)[0].find("sound/sounds.json"), std::string::npos);
    EXPECT_TRUE(log.Has(c.error, LogLevel::Error)) << c.error;
  }
}

// A type may be listed with no names, as UI is in the first case. The Music case also lists a
// valid Farm sound and still expects no Farm clips: the manifest is taken as a whole or not at
// all, so one bad key keeps out the good ones beside it. Music is a folder name in the tests
// above, but not the name of a sound type.
INSTANTIATE_TEST_SUITE_P(
    Manifests, SoundManifestTest,
    ::testing::Values(
        ManifestCase{"every_listed_sound",
                     R"({"Farm": ["CowSound", "GainCoins"], "Random": ["TuneA"], "UI": []})", 2, 1,
                     1, ""},
        ManifestCase{"no_manifest", nullptr, 0, 0, 1, "cannot read the sound manifest"},
        ManifestCase{"not_an_object", R"(["Farm"])", 0, 0, 1, "expected {"},
        ManifestCase{"a_folder_that_is_no_sound_type",
                     R"({"Farm": ["CowSound"], "Music": ["TuneA"]})", 0, 0, 1, "/Music"},
        ManifestCase{"names_that_are_not_text", R"({"Farm": [1, 2]})", 0, 0, 1,
                     "expected sound names"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
