/*
 * These tests play generated WAV clips through AudioSource components and compare two views of the
 * result: the state AudioSystem reports for a channel and what SDL_mixer itself says. Time moves
 * only when a test advances the engine clock, so the end of a clip is checked without waiting. The
 * fixture loads settings and sets the asset root before opening the mixer, and undoes its work in
 * TearDown because the audio system and the clip cache outlive a single test. A derived fixture
 * covers how clip files are found, cached and decoded.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/app/Settings.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "support/EngineFixture.h"
#include "support/LogRecorder.h"

namespace platform {
namespace {

using testing::LogRecorder;
using testing::ScratchFolder;

// A mono 16-bit PCM WAV of `seconds` of a sine tone.
std::string Wav(double seconds, int rate = 8000, double hz = 440) {
  // A quarter of a second at 8000 Hz gives 2000 samples, hence 4000 data bytes and a RIFF size of
  // 4036. A fraction of a sample is cut off.
  auto n = static_cast<uint32_t>(seconds * rate);
  std::string out;
  // WAV numbers are little-endian, and shifting writes them so on any host: 4036 becomes the bytes
  // c4 0f 00 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
  };
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header. The 36 is 4 for "WAVE", 8 + 16 for the format
  // chunk and 8 for the header of the data chunk.
  u32(36 + n * 2);
  out += "WAVEfmt ";
  u32(16);
  // Format 1 is uncompressed PCM, and the 1 after it is the channel count. The byte rate and the
  // block size below follow from one channel of 2 bytes per sample, so they must change together
  // with it.
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(n * 2);
  for (uint32_t i = 0; i < n; ++i) {
    // The sample goes through int16_t first because converting a negative double straight to an
    // unsigned type is undefined in C++. The peak of 8000 stays well inside the 16-bit range.
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * 3.14159 * hz * i / rate))));
  }
  return out;
}

// The three volumes differ so that a test can tell from the mixer's volume which kind's setting
// was applied.
const char* kSettings = R"({
  "volume": {"background": 0.5, "repeat": 0.75, "effect": 1.0},
  "effectChannels": 5,
  "mixer": {"frequency": 44100, "outputChannels": 2, "bufferSamples": 1024}
})";

// Clips under sound/Farm in a scratch asset tree, the settings above, the mixer open.
class AudioTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already named in the environment; the dummy one is used
    // only when the variable is unset.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // never a real device in tests
    ASSERT_TRUE(Settings::Instance().LoadFromTexts({{"audio", kSettings}}));
    SetAssetRoot(dir_.Path());
    dir_.Write("sound/Farm/Short.wav", Wav(0.25));
    dir_.Write("sound/Farm/Long.wav", Wav(10));
    dir_.Write("sound/Farm/Other.wav", Wav(10, 8000, 660));
    dir_.Write("sound/Music/Tune.wav", Wav(0.5));
    std::string error;
    ASSERT_TRUE(AudioSystem::Instance().Open(&error)) << error;
    object_ = Make("Sound");
    GoLive();
  }
  // Pausing is lifted first because the audio system is shared, and a test that stops at a failed
  // assertion could leave it paused for the next one. The scene goes before the clip cache, and
  // the cache is emptied while the mixer is still open.
  void TearDown() override {
    AudioSystem::Instance().SetPaused(false);
    EngineFixture::TearDown();
    AudioClip::ClearCache();
    AudioSystem::Instance().Close();
  }

  // Each call adds another component to the same object, so several sources can play side by side
  // and all report the source name "Sound".
  AudioSource* Source(AudioKind kind, bool loop = false) {
    auto* s = object_->AddComponent<AudioSource>();
    s->Kind = kind;
    s->Loop = loop;
    return s;
  }
  // A failed load is recorded here but does not end the test. The null clip then makes Play return
  // false, and the ASSERT_TRUE around Play stops the test.
  static std::shared_ptr<AudioClip> Clip(const char* name, const char* folder = "sound/Farm") {
    auto clip = AudioClip::Load(folder, name);
    EXPECT_TRUE(clip) << name;
    return clip;
  }
  // Moves the engine clock forward by the given step without sleeping. IsPlaying follows this
  // clock, so the results do not depend on how fast the test runs.
  static void Advance(double seconds) { Time::BeginFrame(seconds); }

  ScratchFolder dir_;
  GameObject* object_ = nullptr;
};

TEST_F(AudioTest, SecondPlayCutsTheFirst) {
  auto* fx = Source(AudioKind::Effect);
  auto first = Clip("Long"), second = Clip("Other");
  ASSERT_TRUE(fx->Play(first));
  ASSERT_TRUE(fx->Play(second));
  EXPECT_EQ(fx->Clip(), second);
  // The mixer's own chunk is compared as well, since the source could name the new clip while its
  // channel still plays the old one.
  EXPECT_EQ(Mix_GetChunk(fx->Channel()), second->Chunk());
  auto st = AudioSystem::Instance().ChannelOf(*fx);
  EXPECT_EQ(st.Clip, "Other");
  EXPECT_TRUE(st.Playing);
  EXPECT_TRUE(st.MixerPlaying);
}

TEST_F(AudioTest, StopClearsTheClip) {
  auto* fx = Source(AudioKind::Effect);
  ASSERT_TRUE(fx->Play(Clip("Long")));
  fx->Stop();
  EXPECT_FALSE(fx->Clip());
  EXPECT_FALSE(fx->IsPlaying());
  EXPECT_FALSE(Mix_Playing(fx->Channel()));
  EXPECT_EQ(AudioSystem::Instance().ChannelOf(*fx).Clip, "");
}

TEST_F(AudioTest, NullClipKeepsWhatPlays) {
  auto* fx = Source(AudioKind::Effect);
  auto clip = Clip("Long");
  ASSERT_TRUE(fx->Play(clip));
  // A null clip is refused before anything is stopped, unlike a second real clip, which replaces
  // the first.
  EXPECT_FALSE(fx->Play(nullptr));
  EXPECT_EQ(fx->Clip(), clip);
  EXPECT_TRUE(fx->IsPlaying());
}

TEST_F(AudioTest, WhichChannelsLoop) {
  struct Case {
    AudioKind kind;
    bool loopFlag;
    bool loops;
  };
  const Case cases[] = {
      {AudioKind::Background, false, true},
      {AudioKind::Repeat, false, true},
      {AudioKind::Effect, false, false},
      {AudioKind::Effect, true, true},
  };
  // Background and Repeat loop even with the flag off; for Effect the flag decides.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(AudioKindName(c.kind)) + (c.loopFlag ? " with Loop" : ""));
    auto* s = Source(c.kind, c.loopFlag);
    auto clip = c.kind == AudioKind::Background ? Clip("Tune", "sound/Music") : Clip("Short");
    ASSERT_TRUE(s->Play(clip));
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(AudioSystem::Instance().ChannelOf(*s).Loop, c.loops);
    Advance(0.2);
    EXPECT_TRUE(s->IsPlaying());
    // Short lasts 0.25 s, so it still plays after 0.2 s. Three more lengths bring the clock to
    // 0.95 s, where only a looping source can still be playing. For Tune the same steps are 0.2 s
    // and 1.7 s.
    Advance(3 * clip->Duration());
    EXPECT_EQ(s->IsPlaying(), c.loops);
    s->Stop();
  }
}

TEST_F(AudioTest, PauseWithTheApp) {
  auto* fx = Source(AudioKind::Effect);
  auto* music = Source(AudioKind::Background);
  ASSERT_TRUE(fx->Play(Clip("Short")));
  ASSERT_TRUE(music->Play(Clip("Tune", "sound/Music")));
  auto& sys = AudioSystem::Instance();

  // SDL_mixer pauses channels and the music stream through separate calls, so both are checked for
  // the one switch.
  sys.SetPaused(true);
  EXPECT_TRUE(Mix_Paused(fx->Channel()));
  EXPECT_TRUE(Mix_PausedMusic());
  EXPECT_TRUE(sys.ChannelOf(*fx).Paused);
  Advance(5);  // time in the background does not use the clip up
  EXPECT_TRUE(fx->IsPlaying());

  // A sound started in the background waits for the app too.
  auto* other = Source(AudioKind::Effect);
  ASSERT_TRUE(other->Play(Clip("Long")));
  EXPECT_TRUE(Mix_Paused(other->Channel()));

  sys.SetPaused(false);
  EXPECT_FALSE(Mix_Paused(fx->Channel()));
  EXPECT_FALSE(Mix_PausedMusic());
  // Only 0.1 s of the 0.25 s clip has been used here, as the 5 s spent paused do not count. The
  // next step makes it 0.3 s, past the end.
  Advance(0.1);
  EXPECT_TRUE(fx->IsPlaying());
  Advance(0.2);
  EXPECT_FALSE(fx->IsPlaying());
}

TEST_F(AudioTest, BackgroundStreamsAndOneStreamAtATime) {
  auto* a = Source(AudioKind::Background);
  auto* b = Source(AudioKind::Background);
  auto tune = Clip("Tune", "sound/Music");
  ASSERT_TRUE(a->Play(tune));
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_FALSE(tune->Decoded());  // streamed, never decoded whole
  // Passing -1 reads the volume without changing it. MIX_MAX_VOLUME is 128, so 0.5 gives 64.
  EXPECT_EQ(Mix_VolumeMusic(-1), std::lround(0.5f * MIX_MAX_VOLUME));

  // SDL_mixer has a single music stream, so the second background source takes it over and the
  // first must report that it has stopped.
  ASSERT_TRUE(b->Play(Clip("Long")));
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_TRUE(b->IsPlaying());
  b->Stop();
  EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(AudioTest, VolumeFromSettingsUnlessTheSourceSetsIt) {
  auto* fx = Source(AudioKind::Effect);
  auto* rep = Source(AudioKind::Repeat);
  EXPECT_FLOAT_EQ(fx->Volume(), 1.0f);
  EXPECT_FLOAT_EQ(rep->Volume(), 0.75f);
  ASSERT_TRUE(rep->Play(Clip("Short")));
  EXPECT_EQ(Mix_Volume(rep->Channel(), -1), std::lround(0.75f * MIX_MAX_VOLUME));
  // Setting the volume reaches a sound that is already playing, here from 96 down to 32 of 128.
  // UseKindVolume drops the source's own value and goes back to the setting, again at once.
  rep->SetVolume(0.25f);
  EXPECT_EQ(Mix_Volume(rep->Channel(), -1), std::lround(0.25f * MIX_MAX_VOLUME));
  rep->UseKindVolume();
  EXPECT_FLOAT_EQ(rep->Volume(), 0.75f);
  EXPECT_EQ(Mix_Volume(rep->Channel(), -1), std::lround(0.75f * MIX_MAX_VOLUME));
}

TEST_F(AudioTest, AMutedKindPlaysSilentlyUntilUnmuted) {
  auto& sys = AudioSystem::Instance();
  auto* music = Source(AudioKind::Background);
  auto* rep = Source(AudioKind::Repeat);
  auto* fx = Source(AudioKind::Effect);
  ASSERT_TRUE(music->Play(Clip("Tune", "sound/Music")));
  ASSERT_TRUE(rep->Play(Clip("Long")));
  ASSERT_TRUE(fx->Play(Clip("Long")));

  // Music off: only the music stream goes silent, at once, and keeps playing.
  sys.SetMuted(AudioKind::Background, true);
  // Muting sets only the mixer's volume to 0. The source's volume and its playing state stay as
  // they were, which is what lets unmuting restore them.
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  EXPECT_EQ(Mix_Volume(rep->Channel(), -1), std::lround(0.75f * MIX_MAX_VOLUME));
  EXPECT_EQ(Mix_Volume(fx->Channel(), -1), MIX_MAX_VOLUME);
  EXPECT_TRUE(music->IsPlaying());
  auto st = sys.ChannelOf(*music);
  EXPECT_TRUE(st.Muted);
  EXPECT_FLOAT_EQ(st.Volume, 0.5f) << "the source's own volume is kept";

  // Effects off: a sound started while muted starts silent and is traced as muted.
  sys.SetMuted(AudioKind::Effect, true);
  EXPECT_EQ(Mix_Volume(fx->Channel(), -1), 0);
  std::string path = dir_ / "trace.jsonl";
  ASSERT_TRUE(Trace::Open(path));
  ASSERT_TRUE(fx->Play(Clip("Other")));
  Trace::Close();
  EXPECT_EQ(Mix_Volume(fx->Channel(), -1), 0);
  EXPECT_TRUE(Mix_Playing(fx->Channel()));
  std::ifstream in(path);
  std::string line;
  // The trace was opened after the first three sounds had started, so its first line belongs to
  // the clip "Other".
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(nlohmann::json::parse(line).value("muted", false), true);

  // Back on: each at its own volume again.
  sys.SetMuted(AudioKind::Background, false);
  sys.SetMuted(AudioKind::Effect, false);
  EXPECT_EQ(Mix_VolumeMusic(-1), std::lround(0.5f * MIX_MAX_VOLUME));
  EXPECT_EQ(Mix_Volume(fx->Channel(), -1), MIX_MAX_VOLUME);
  EXPECT_FALSE(sys.ChannelOf(*fx).Muted);
}

TEST_F(AudioTest, InactiveSourceDoesNotPlay) {
  auto* fx = Source(AudioKind::Effect);
  ASSERT_TRUE(fx->Play(Clip("Long")));
  fx->SetEnabled(false);  // disabling stops the sound
  EXPECT_FALSE(fx->IsPlaying());
  EXPECT_FALSE(Mix_Playing(fx->Channel()));

  // The recorder starts after the source is disabled, so the one warning counted below comes from
  // the refused Play.
  LogRecorder log;
  EXPECT_FALSE(fx->Play(Clip("Other")));
  EXPECT_EQ(log.At(LogLevel::Warning).size(), 1u);
  EXPECT_FALSE(fx->IsPlaying());
}

TEST_F(AudioTest, EveryStartedSoundIsTracedAndLoggedAtDebugOnly) {
  auto* fx = Source(AudioKind::Effect);
  std::string path = dir_ / "trace.jsonl";
  ASSERT_TRUE(Trace::Open(path));
  LogRecorder log;
  ASSERT_TRUE(fx->Play(Clip("Short")));
  ASSERT_TRUE(fx->Play(Clip("Long")));
  Trace::Close();

  std::vector<nlohmann::json> sounds;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] == "sound") sounds.push_back(j);
  }
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0]["clip"], "Short");
  EXPECT_EQ(sounds[1]["clip"], "Long");
  EXPECT_EQ(sounds[1]["channel"], fx->Channel());
  EXPECT_EQ(sounds[1]["channelKind"], "Effect");
  // Exactly two debug lines means one per started sound, with nothing else logged at that level in
  // between.
  EXPECT_EQ(log.At(LogLevel::Debug).size(), 2u);
  EXPECT_TRUE(log.At(LogLevel::Info).empty());
}

TEST_F(AudioTest, EachSourceHasItsOwnChannel) {
  std::vector<AudioSource*> sources;
  // Twelve is more than the effectChannels value of 5 in the settings, and still each source must
  // get a channel of its own.
  for (int i = 0; i < 12; ++i) sources.push_back(Source(AudioKind::Effect));
  auto clip = Clip("Long");
  for (auto* s : sources) ASSERT_TRUE(s->Play(clip));
  auto channels = AudioSystem::Instance().Channels();
  ASSERT_EQ(channels.size(), sources.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    // Channels are reported in the order of their numbers, from 0 without gaps.
    EXPECT_EQ(channels[i].Channel, static_cast<int>(i));
    EXPECT_TRUE(channels[i].MixerPlaying);
    EXPECT_EQ(channels[i].Source, "Sound");
  }
  // A destroyed source gives its channel back.
  int freed = sources[3]->Channel();
  scene_->Destroy(sources[3]);
  Advance(0.02);
  // A frame is run so that the destruction has taken effect before the channel is checked.
  scene_->RunFrame();
  EXPECT_FALSE(Mix_Playing(freed));
  auto* again = Source(AudioKind::Effect);
  ASSERT_TRUE(again->Play(clip));
  // The new source takes the freed number instead of adding a thirteenth channel.
  EXPECT_EQ(again->Channel(), freed);
}

TEST_F(AudioTest, WithoutADeviceChannelsKeepTheirState) {
  // With the mixer closed, Play still succeeds and the engine's own record says playing, while the
  // mixer's side says not. TearDown closes the system again, so Close must accept a second call.
  AudioSystem::Instance().Close();
  auto* fx = Source(AudioKind::Effect);
  auto* music = Source(AudioKind::Background);
  ASSERT_TRUE(fx->Play(Clip("Short")));
  ASSERT_TRUE(music->Play(Clip("Tune", "sound/Music")));
  auto st = AudioSystem::Instance().ChannelOf(*fx);
  EXPECT_EQ(st.Clip, "Short");
  EXPECT_TRUE(st.Playing);
  EXPECT_FALSE(st.MixerPlaying);
  EXPECT_TRUE(music->IsPlaying());
  fx->Stop();
  EXPECT_FALSE(fx->IsPlaying());
}

// Clip lookup: .ogg first, then .wav; missing and broken files give no clip.
class ClipLookupTest : public AudioTest {};

TEST_F(ClipLookupTest, OggFirstThenWav) {
  const std::string sound = Wav(0.1);
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> files;
    const char* expected;  // nullptr: no clip
    size_t warnings;
  };
  // The .ogg cases mostly hold WAV bytes and still load, so the content decides how a file is
  // decoded, not its extension. A broken file costs one warning and the search goes on to the next
  // extension; a missing one is passed over silently. The Ogg header contains a NUL, so its length
  // of 18 is given.
  const Case cases[] = {
      {"wav only", {{".wav", sound}}, "sound/T/A.wav", 0},
      {"ogg only", {{".ogg", sound}}, "sound/T/A.ogg", 0},
      {"both", {{".ogg", sound}, {".wav", sound}}, "sound/T/A.ogg", 0},
      {"neither", {}, nullptr, 0},
      {"other extension only", {{".mp3", sound}}, nullptr, 0},
      {"broken ogg, good wav", {{".ogg", "not a sound"}, {".wav", sound}}, "sound/T/A.wav", 1},
      {"broken only", {{".wav", "RIFF....WAVEjunk"}}, nullptr, 1},
      {"Ogg page without Vorbis headers",
       {{".ogg", std::string("OggS\0\2junkjunkjunk", 18)}},
       nullptr,
       1},
      {"Ogg page without Vorbis headers, good wav",
       {{".ogg", std::string("OggS\0\2junkjunkjunk", 18)}, {".wav", sound}},
       "sound/T/A.wav",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh root for each case keeps files of an earlier case from being found.
    ScratchFolder root;
    SetAssetRoot(root.Path());
    for (auto& [ext, bytes] : c.files) root.Write(std::string("sound/T/A") + ext, bytes);
    LogRecorder log;
    // The trailing slash is there on purpose: the clip must report its folder without it.
    auto clip = AudioClip::Load("sound/T/", "A");
    if (c.expected) {
      ASSERT_TRUE(clip);
      EXPECT_EQ(clip->File(), c.expected);
      EXPECT_EQ(clip->Name(), "A");
      EXPECT_EQ(clip->Folder(), "sound/T");
    } else {
      EXPECT_FALSE(clip);
    }
    EXPECT_EQ(log.At(LogLevel::Warning).size(), c.warnings);
    // The cases all ask for the same folder and name, so a clip left in the cache would answer for
    // the next case without looking at its files.
    AudioClip::ClearCache();
  }
}

TEST_F(ClipLookupTest, LoadedOnce) {
  auto a = AudioClip::Load("sound/Farm", "Short");
  dir_.Write("sound/Farm/Short.ogg", Wav(1));  // appears later: the cached clip stays
  auto b = AudioClip::Load("sound/Farm", "Short");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->File(), "sound/Farm/Short.wav");
  EXPECT_NE(AudioClip::Load("sound/Music", "Tune"), a);
  // Short was asked for twice and Tune once, so two entries show that the repeated load added
  // none.
  EXPECT_EQ(AudioClip::CacheSize(), 2u);
}

TEST_F(ClipLookupTest, DecodesOnFirstPlayAndKnowsItsLength) {
  auto clip = Clip("Short");
  EXPECT_FALSE(clip->Decoded());
  // Loading alone does not decode; asking for the chunk does, which is why Decoded is checked
  // before this call.
  EXPECT_TRUE(clip->Chunk());
  EXPECT_NEAR(clip->Duration(), 0.25, 0.01);
}

// The built asset tree, when there is one, has real Ogg Vorbis clips.
TEST_F(ClipLookupTest, BuiltOggClipsDecode) {
  const char* assets = std::getenv("FARM_ASSETS");
  // The environment variable takes precedence over the path set at build time.
  SetAssetRoot(assets ? assets : FARM_TEST_ASSETS);
  auto clip = AudioClip::Load("sound/UI", "EnterButton");
  if (!clip) GTEST_SKIP() << "sounds not built";
  EXPECT_EQ(clip->GetFormat(), AudioClip::Format::Ogg);
  EXPECT_TRUE(clip->Chunk());
  EXPECT_GT(clip->Duration(), 0);
  auto* music = Source(AudioKind::Background);
  auto tune = AudioClip::Load("sound/Background", "StartScene");
  // Once the first clip has been found the sounds count as built, so a missing tune is a failure
  // and no longer a reason to skip.
  ASSERT_TRUE(tune);
  EXPECT_TRUE(music->Play(tune));
  EXPECT_TRUE(Mix_PlayingMusic());
}

}  // namespace
}  // namespace platform
