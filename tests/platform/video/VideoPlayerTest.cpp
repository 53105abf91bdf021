/*
 * Plays generated clips through VideoPlayer and checks what it shows by reading pixels back from
 * memory. WriteClip makes the files, a worker prepares them, and tests then move time on by hand
 * with Advance or through scene frames. Most clips are red for one second and blue for the next,
 * so the colour on screen tells where playback stands. Further tests check that files are closed
 * and that unsuitable input is refused with a fitting error.
 */
#include "platform/video/VideoPlayer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClipWriter.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/RenderTexture.h"
#include "support/EngineFixture.h"

namespace platform {
namespace {

using testing::ClipRecipe;
using testing::Rgb;
using testing::ScratchFolder;
using testing::WriteClip;
using namespace std::chrono_literals;

constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255};
constexpr double kStep = 1.0 / 60;

// Ten frames of red, then ten of blue, at 10 frames a second: two seconds.
ClipRecipe TwoColours(AVCodecID codec = AV_CODEC_ID_H264) {
  ClipRecipe recipe;
  recipe.codec = codec;
  recipe.colour = [](int frame) { return frame < 10 ? kRed : kBlue; };
  return recipe;
}

// Lossy coding and the trip through YUV shift the colours a little. Red and blue differ by 255 in
// two channels, so a margin of 40 cannot confuse them.
bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 40 && std::abs(a.g - b.g) <= 40 && std::abs(a.b - b.b) <= 40;
}

std::string Show(Rgb c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Whether this process has `path` open.
bool HasOpen(const std::string& path) {
  std::error_code ec;
  auto wanted = std::filesystem::canonical(path, ec);
  for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code linkError;
    auto target = std::filesystem::read_symlink(entry.path(), linkError);
    if (!linkError && target == wanted) return true;
  }
  return false;
}

class VideoPlayerTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    // The software renderer draws straight into this surface, so no window is needed and Centre
    // can read the pixels. RGBA32 fixes the byte order as red, green, blue, alpha.
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    ASSERT_TRUE(texture.Create(64, 48, RenderTexture::Format::Rgba, renderer));
    GoLive();
    player = Make("Sticker")->AddComponent<VideoPlayer>();
  }
  void TearDown() override {
    EngineFixture::TearDown();
    // Textures go before their renderer, and the surface last, since the renderer draws into it.
    texture.Release();
    yuvTexture.Release();
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }

  std::string Clip(const std::string& name, const ClipRecipe& recipe) {
    std::string path = dir / name;
    std::string error;
    EXPECT_TRUE(WriteClip(path, recipe, error)) << error;
    return path;
  }

  // Prepares and waits for the worker (a guard, not a measurement).
  void PrepareAndWait() {
    player->Prepare();
    // The limit only keeps a stuck worker from hanging the run; the loop normally ends as soon as
    // preparing does.
    auto until = std::chrono::steady_clock::now() + 30s;
    while (player->IsPreparing() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(player->IsPreparing());
  }

  // Plays on for `seconds` of game time in frame-sized steps.
  void PlayFor(double seconds) {
    // Adding 0.5 rounds to the nearest step. 0.95 s is 57 steps, and a quotient just below 57
    // would otherwise be cut to 56.
    for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5); i < n; ++i) player->Advance(kStep);
  }

  // The centre pixel of `from` drawn over the whole output.
  Rgb Centre(RenderTexture& from) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetTextureBlendMode(from.Texture(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, from.Texture(), nullptr, nullptr);
    // Row 24 and column 32 are the middle of 64x48, at four bytes a pixel.
    auto* p = static_cast<uint8_t*>(surface->pixels) + 24 * surface->pitch + 32 * 4;
    return {p[0], p[1], p[2]};
  }

  ScratchFolder dir;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  RenderTexture texture, yuvTexture;
  VideoPlayer* player = nullptr;
};

TEST_F(VideoPlayerTest, PlaysAtTheClipRateAndStaysPreparedAfterTheEnd) {
  ASSERT_TRUE(yuvTexture.Create(64, 48, RenderTexture::Format::Yuv420, renderer));
  struct Case {
    const char* name;
    AVCodecID codec;
    RenderTexture* target;
  };
  const Case cases[] = {
      {"H.264 into RGBA", AV_CODEC_ID_H264, &texture},
      {"H.264 into YUV", AV_CODEC_ID_H264, &yuvTexture},
      {"MPEG-4 Visual into RGBA", AV_CODEC_ID_MPEG4, &texture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->SetUrl(Clip(std::string(c.name) + ".mp4", TwoColours(c.codec)));
    player->SetTargetTexture(c.target);
    PrepareAndWait();
    ASSERT_TRUE(player->IsPrepared()) << player->Error();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->Width(), 64);
    EXPECT_EQ(player->Height(), 48);
    EXPECT_DOUBLE_EQ(player->FrameRate(), 10);
    EXPECT_NEAR(player->Length(), 2.0, 0.15);
    // Preparing already shows the first frame, and it is counted. The count is 1 in every case, so
    // it starts again with a new clip.
    EXPECT_EQ(player->FramesShown(), 1u);
    EXPECT_TRUE(Near(Centre(*c.target), kRed)) << Show(Centre(*c.target));

    // Not playing: time passes, the picture stays.
    PlayFor(1.5);
    EXPECT_TRUE(Near(Centre(*c.target), kRed));

    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    // The colour changes at 1.0 s. 57 steps reach 0.95 s, still red; the 6 steps after that reach
    // 1.05 s, which is blue.
    PlayFor(0.95);
    EXPECT_TRUE(Near(Centre(*c.target), kRed)) << Show(Centre(*c.target));
    PlayFor(0.1);
    EXPECT_TRUE(Near(Centre(*c.target), kBlue)) << Show(Centre(*c.target));
    // Reaches 2.05 s, past the end of the clip. Playback stops, but the clip stays prepared.
    PlayFor(1.0);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_EQ(player->FramesShown(), 20u);        // each frame once, none skipped
    EXPECT_TRUE(Near(Centre(*c.target), kBlue));  // the last frame stays

    player->Play();  // from the start again
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(Near(Centre(*c.target), kRed)) << Show(Centre(*c.target));
    PlayFor(2.5);
    EXPECT_FALSE(player->IsPlaying());
    // A replay goes on counting: 20 + 20.
    EXPECT_EQ(player->FramesShown(), 40u);
    EXPECT_EQ(player->Error(), "");
  }
}

TEST_F(VideoPlayerTest, LoopsPausesAndCatchesUpAfterLongSteps) {
  player->SetUrl(Clip("loop.mp4", TwoColours()));
  player->SetTargetTexture(&texture);
  player->SetLooping(true);
  player->Play();  // prepares first, then plays
  // Play has already started the preparing; this call waits for it, and the wish to play survives.
  PrepareAndWait();
  ASSERT_TRUE(player->IsPlaying()) << player->Error();
  // 2.45 s is one full round of 2 s plus 0.45 s, which is red again.
  PlayFor(2.45);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_TRUE(Near(Centre(texture), kRed)) << Show(Centre(texture));
  EXPECT_EQ(player->FramesShown(), 25u);  // twenty, then 0.0 to 0.4 of the second round

  player->Pause();
  PlayFor(1.0);
  EXPECT_TRUE(Near(Centre(texture), kRed));
  player->Play();  // goes on where it was
  // One step from 0.45 to 1.05 s passes several frame times at once; the picture must be the one
  // due at the end of it.
  player->Advance(0.6);
  EXPECT_TRUE(Near(Centre(texture), kBlue)) << Show(Centre(texture));
  EXPECT_NEAR(player->ClipTime(), 1.05, 1e-6);
}

TEST_F(VideoPlayerTest, SceneFramesDriveItAndDeactivationStopsIt) {
  player->SetUrl(Clip("scene.mp4", TwoColours()));
  player->SetTargetTexture(&texture);
  player->Play();
  PrepareAndWait();
  // Nothing calls Advance here: the player must move on by itself as the scene's frames run.
  Frames(21, 0.05);  // 1.05 s of game time
  EXPECT_TRUE(Near(Centre(texture), kBlue)) << Show(Centre(texture));

  Time::SetPaused(true);  // a full-screen ad: game time stands still, and so does the clip
  double at = player->ClipTime();
  Frames(10, 0.05);
  EXPECT_DOUBLE_EQ(player->ClipTime(), at);
  // The pause is a global switch, so it is taken back before going on.
  Time::SetPaused(false);

  player->Owner().SetActive(false);
  EXPECT_FALSE(player->IsPrepared());
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(VideoPlayerTest, StopReleasesTheFile) {
  std::string path = Clip("release.mp4", TwoColours());
  player->SetUrl(path);
  PrepareAndWait();
  ASSERT_TRUE(player->IsPrepared()) << player->Error();
  // Shows that HasOpen can find the file at all; without this the checks for a closed file would
  // prove little.
  EXPECT_TRUE(HasOpen(path));
  player->Play();
  PlayFor(3);  // past the end: still prepared, still open
  EXPECT_TRUE(player->IsPrepared());
  player->Stop();
  EXPECT_FALSE(player->IsPrepared());
  EXPECT_FALSE(HasOpen(path));

  player->Prepare();  // stopped while preparing
  // The worker may not have opened the file yet, may be reading it or may be done. Whichever it
  // is, the file must be closed when Stop returns.
  player->Stop();
  EXPECT_FALSE(player->IsPreparing());
  EXPECT_FALSE(HasOpen(path));

  PrepareAndWait();
  // The same path is given again, and it still counts as new: the player is unprepared and the
  // file closed.
  player->SetUrl(path);  // a new URL stops the player too
  EXPECT_FALSE(player->IsPrepared());
  EXPECT_FALSE(HasOpen(path));
}

TEST_F(VideoPlayerTest, RefusesWhatIsNotALocalMp4Clip) {
  ClipRecipe mkv = TwoColours();
  mkv.container = "matroska";
  ClipRecipe mjpeg = TwoColours(AV_CODEC_ID_MJPEG);
  // A QuickTime container passes the check that turns Matroska away, so this clip gets as far as
  // the codec check.
  mjpeg.container = "mov";
  ClipRecipe wide = TwoColours();
  // Very wide but only 16 high, 33,024 pixels in all, so the width stands out and not the area.
  wide.width = 2064;
  wide.height = 16;
  wide.frames = 1;
  std::string good = Clip("good.mp4", TwoColours());
  std::string goodBytes = dir.Read("good.mp4");
  // The MP4 muxer writes its index at the end by default, so the first half looks like an MP4 but
  // lacks what is needed to play it.
  dir.Write("half.mp4", goodBytes.substr(0, goodBytes.size() / 2));
  dir.Write("text.mp4", "this is not a video at all");
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  dir.Write("image.mp4", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  dir.Write("empty.mp4", "");

  struct Case {
    const char* name;
    std::string url;
    const char* errorPart;
  };
  // The rows differ in how far they get: some fail on the URL, some on the missing file, some on
  // the container, and the rest on the codec, the size or the damaged content. The "concat:" row
  // names a good file behind an FFmpeg protocol prefix, so only the prefix can be the reason.
  const Case cases[] = {
      {"text", dir / "text.mp4", "not an MP4 file"},
      {"PNG", dir / "image.mp4", "not an MP4 file"},
      {"empty", dir / "empty.mp4", "not an MP4 file"},
      {"Matroska", Clip("clip.mkv", mkv), "not an MP4 file"},
      {"Motion JPEG", Clip("mjpeg.mov", mjpeg), "codec mjpeg is not allowed"},
      {"too wide", Clip("wide.mp4", wide), "refused"},
      {"truncated", dir / "half.mp4", "cannot"},
      {"missing", dir / "none.mp4", "no such file"},
      {"a folder", dir.Path(), "no such file"},
      {"http", "http://127.0.0.1:9/clip.mp4", "only local files"},
      {"other scheme", "concat:" + good, "only local files"},
      {"relative file URL", "file://clip.mp4", "only local files"},
      {"no URL", "", "no URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->SetUrl(c.url);
    player->SetTargetTexture(&texture);
    { PrepareAndWait(); }
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_NE(player->Error().find(c.errorPart), std::string::npos) << player->Error();
    // Play prepares again after a failure. It must fail again and not leave the player waiting to
    // start.
    player->Play();
    PrepareAndWait();
    EXPECT_FALSE(player->IsPlaying());
  }
  // The same player still plays a good clip afterwards, given as a file URL.
  player->SetUrl("file://" + good);
  // The same player went through all the refusals above, so this shows that no error or half-open
  // state stays behind.
  PrepareAndWait();
  EXPECT_TRUE(player->IsPrepared()) << player->Error();
}

}  // namespace
}  // namespace platform
