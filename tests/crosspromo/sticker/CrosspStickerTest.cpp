#include "crosspromo/CrosspSticker.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "crosspromo/Crossp.h"
#include "crosspromo/CrosspFixture.h"
#include "framework/BaseSceneManager.h"
#include "minigames/LevelEndProbes.h"
#include "parents/ParentalGate.h"
#include "platform/core/AssetFile.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UiRect.h"
#include "platform/video/VideoPlayer.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "shell/SoundManager.h"

namespace farm {
namespace {

using testing::CopySampleAds;
using testing::CrosspTest;
using testing::ReadBytes;

// A one-stage mini-game: one progress step starts its level end.
class OneStepLevel : public BaseSceneManager {
 protected:
  void OnUpdateProgress(int, int) override {}
  void OnStageChange(StageType) override {}
};

// The game's sticker scene (scenes/crosspromo/crossp.json) beside a one-step level, drawn by a
// render system on a software renderer.
class StickerTest : public CrosspTest {
 protected:
  void SetUp() override {
    const char* assets = std::getenv("FARM_ASSETS");
    ASSERT_NE(assets, nullptr) << "FARM_ASSETS is set by ctest";
    SetAssetRoot(assets);
    std::string error;
    ASSERT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 960, 540, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    render_ = std::make_unique<RenderSystem>();
    render_->Attach(renderer_);
    auto* sounds = scene().CreateObject("Sound")->AddComponent<SoundManager>();
    scene().CreateObject("GameManager")->AddComponent<GameManager>()->SoundManagerRef = sounds;
  }
  void TearDown() override {
    scene_.reset();
    if (render_) render_->Detach();
    render_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    SpriteAtlas::Instance().Clear();
    CrosspTest::TearDown();
  }

  // Starts the server with `flags`, points the settings at it and loads the sticker scene.
  void Open(std::vector<std::string> flags = {}) {
    ASSERT_TRUE(server.Start(std::move(flags)));
    std::string error;
    auto& settings = platform::Settings::Instance();
    ASSERT_TRUE(settings.Override("crossp.serverURL=" + server.Url(), &error)) << error;
    ASSERT_TRUE(settings.Override("crossp.externalId=farm-sample", &error)) << error;
    std::vector<LoadError> errors;
    ASSERT_TRUE(SceneLoader::LoadFile(scene(), "scenes/crosspromo/crossp.json", true, errors))
        << SceneLoader::FormatErrors(errors);
    ASSERT_TRUE(SceneLoader::LoadFile(scene(), "scenes/parents/parents.json", true, errors))
        << SceneLoader::FormatErrors(errors);
    GameObject* level = scene().CreateObject("Level");
    level->SetActive(false);
    game = level->AddComponent<OneStepLevel>();
    game->Stages = {SceneStage{}};
    game->Rays = scene().CreateObject("Rays", level);
    game->Basket = scene().CreateObject("Basket", level)->AddComponent<farm::Reset>();
    game->SceneHolder.Set(scene().CreateObject("Holder")->AddComponent<LevelDoneProbe>());
    scene().Go();
    client = scene().Find("Crossp")->GetComponent<Crossp>();
    sticker = scene().Find("Crossp/Sticker")->GetComponent<CrosspSticker>();
    visual = scene().Find("Crossp/Sticker/Visual");
    picture = scene().Find("Crossp/Sticker/Visual/Picture")->GetComponent<RawImage>();
    player = scene().Find("Crossp/Sticker/Visual/Picture")->GetComponent<VideoPlayer>();
    game->crosspSticker.Set(sticker);
    gate = scene().Find("Parents/Gate")->GetComponent<ParentalGate>();
    ASSERT_TRUE(Started(client));
  }
  // Sample ads of the test's choice: (id, file) pairs.
  void OpenWith(const std::vector<std::pair<std::string, std::string>>& ads) {
    CopySampleAds(dir / "ads");
    nlohmann::json list = nlohmann::json::array();
    for (auto& [id, file] : ads) {
      list.push_back({{"externalId", id},
                      {"name", id},
                      {"url", "https://example.org/" + id},
                      {"projectExternalId", "farm-sample"},
                      {"fileExternalId", id + "-file"},
                      {"file", file}});
    }
    nlohmann::json doc = nlohmann::json::object();
    doc["ads"] = list;
    std::ofstream(dir / "ads/ads.json") << doc.dump();
    Open({"--ads", dir / "ads"});
  }

  // Plays the level to the sticker step of its level end.
  void FinishLevel() {
    game->GetGameObject()->SetActive(true);
    RunFor(1.1);
    game->UpdateProgress();
    RunFor(2.1);
  }
  // The clip opens on a worker thread. Its wait is in real time with the clock stopped: frames
  // stepped meanwhile would run the level end on towards its hand-over, which hides the sticker.
  bool Playing() {
    auto until = std::chrono::steady_clock::now() + kWaitGuard;
    while (player->IsPreparing() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return WaitUntil([this] { return player->IsPlaying(); });
  }
  Vector2 PictureSize() { return picture->Rect()->Size; }

  OneStepLevel* game = nullptr;
  Crossp* client = nullptr;
  CrosspSticker* sticker = nullptr;
  GameObject* visual = nullptr;
  RawImage* picture = nullptr;
  VideoPlayer* player = nullptr;
  ParentalGate* gate = nullptr;

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<RenderSystem> render_;
};

TEST_F(StickerTest, WithTheClientNotReadyTheLevelEndHidesItAndReportsNothing) {
  Open({"--empty"});
  EXPECT_FALSE(sticker->IsReady());
  visual->SetActive(true);  // as if left open
  FinishLevel();
  EXPECT_FALSE(visual->ActiveSelf());
  EXPECT_EQ(sticker->currentAd, nullptr);
  Settle();
  EXPECT_TRUE(server.Posts().empty());
  sticker->OnStickerClick();  // nothing chosen: nothing opens
  EXPECT_TRUE(opened.empty());
}

TEST_F(StickerTest, AClipPlaysFromItsFirstFrameAndRepeatsWhileShown) {
  OpenWith({{"clip", "tractor.mp4"}});
  ASSERT_TRUE(sticker->IsReady());
  FinishLevel();
  ASSERT_TRUE(visual->ActiveInHierarchy());
  ASSERT_NE(sticker->currentAd, nullptr);
  EXPECT_EQ(sticker->currentAd->Ad().externalId, "clip");
  EXPECT_EQ(ReadBytes(dir / "data/crossptemp.mp4"), sticker->currentAd->FileData());
  ASSERT_TRUE(Playing()) << player->Error();
  // The first frame is in the settings' texture, shown at the clip's 4:3 in the 384 x 288 screen.
  EXPECT_EQ(picture->Texture(), client->Settings().RenderTexture());
  EXPECT_GT(picture->Texture()->FrameNumber(), 0u);
  EXPECT_FLOAT_EQ(PictureSize().x, 384);
  EXPECT_FLOAT_EQ(PictureSize().y, 288);
  // The 3-second clip starts again when it ends.
  RunFor(3.5);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_LT(player->ClipTime(), 1.0);
  Settle();
  ASSERT_EQ(server.PostsOnceThereAre(1).size(), 1u);
  EXPECT_TRUE(server.Posts()[0].target.ends_with("/ads/clip/show?api-version=1.0"));

  // The level goes (the scene holder hides its root): so does the card, and the clip stops.
  game->GetGameObject()->SetActive(false);
  Frame();
  EXPECT_FALSE(visual->ActiveSelf());
  EXPECT_FALSE(player->IsPrepared());
}

// A w x h PNG of one colour.
std::string Png(int w, int h) {
  testing::ScratchFolder scratch("png");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 250, 200, 40, 255));
  SDL_RWops* out = SDL_RWFromFile((scratch / "crossp.png").c_str(), "wb");
  IMG_SavePNG_RW(s, out, 1);
  SDL_FreeSurface(s);
  return ReadBytes(scratch / "crossp.png");
}

TEST_F(StickerTest, APictureShowsAtOnceFittedInsideTheScreen) {
  dir.Write("ads-src/wide.png", Png(200, 100));
  CopySampleAds(dir / "ads");
  std::filesystem::copy_file(dir / "ads-src/wide.png", dir / "ads/wide.png");
  OpenWith({{"wide", "wide.png"}});
  FinishLevel();
  ASSERT_TRUE(visual->ActiveInHierarchy());
  ASSERT_NE(picture->Texture(), nullptr);
  EXPECT_EQ(picture->Texture()->Width(), 200);
  EXPECT_FLOAT_EQ(PictureSize().x, 384);
  EXPECT_FLOAT_EQ(PictureSize().y, 192);
  EXPECT_FALSE(player->IsPrepared());
  EXPECT_FALSE(std::filesystem::exists(dir / "data/crossptemp.mp4"));
}

TEST_F(StickerTest, EachGatePassedOpensTheShownAdsLinkAndReportsOneClick) {
  OpenWith({{"pond", "pond.jpg"}});
  FinishLevel();
  Button* button = visual->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  // Taps open the grown-up's gate, once; a wrong answer opens nothing.
  button->OnClick.Invoke();
  ASSERT_TRUE(gate->IsOpen());
  button->OnClick.Invoke();
  gate->OnWrongAnswer();
  EXPECT_FALSE(gate->IsOpen());
  // Passed twice: two links, two clicks.
  for (int i = 0; i < 2; ++i) {
    button->OnClick.Invoke();
    button->OnClick.Invoke();
    ASSERT_TRUE(gate->IsOpen());
    gate->OnRightAnswer();
  }
  Settle();
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://example.org/pond", "https://example.org/pond"}));
  // The show and the clicks travel side by side, so the server may see them in any order.
  auto posts = server.PostsOnceThereAre(3);
  ASSERT_EQ(posts.size(), 3u);
  std::multiset<std::string> kinds;
  for (const auto& post : posts) kinds.insert(post.target.substr(post.target.rfind('/')));
  EXPECT_EQ(kinds, (std::multiset<std::string>{"/clicks?api-version=1.0", "/clicks?api-version=1.0",
                                               "/show?api-version=1.0"}));
  for (const auto& post : posts) EXPECT_NE(post.target.find("/ads/pond/"), std::string::npos);
}

TEST_F(StickerTest, TheGateClosesWithTheCardAndOpensNothing) {
  OpenWith({{"pond", "pond.jpg"}});
  FinishLevel();
  sticker->OnStickerClick();
  ASSERT_TRUE(gate->IsOpen());
  // The level goes back to the hub: the card hides, and the gate with it.
  game->GetGameObject()->SetActive(false);
  Frame();
  Frame();
  EXPECT_FALSE(visual->ActiveSelf());
  EXPECT_FALSE(gate->IsOpen());
  gate->OnRightAnswer();
  Settle();
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(server.PostsOnceThereAre(1).size(), 1u) << "the show only";
}

TEST_F(StickerTest, EveryLevelEndChoosesAgainAndANewClipReplacesThePlayingOne) {
  OpenWith({{"tractor", "tractor.mp4"}, {"bees", "bees.mp4"}, {"pond", "pond.jpg"}});
  FinishLevel();
  std::set<std::string> seen;
  for (int i = 0; i < 12; ++i) {
    sticker->Show();
    sticker->Play();
    const AdData& ad = *sticker->currentAd;
    seen.insert(ad.Ad().externalId);
    if (ad.Type() == AdData::FileType::Video) {
      ASSERT_TRUE(Playing()) << player->Error();
      EXPECT_EQ(ReadBytes(player->Url()), ad.FileData());
      EXPECT_EQ(picture->Texture(), client->Settings().RenderTexture());
    } else {
      EXPECT_FALSE(player->IsPrepared());  // the clip was stopped
      EXPECT_NE(picture->Texture(), client->Settings().RenderTexture());
    }
    RunFor(0.3);
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir / "data/crossptemp.mp4.tmp"));
  Settle();
  EXPECT_EQ(server.PostsOnceThereAre(13).size(), 13u);  // the level end's and twelve more
}

TEST_F(StickerTest, AClipThatCannotBePlayedHidesTheCard) {
  CopySampleAds(dir / "ads");
  std::string broken(
      "\0\0\0\x18"
      "ftypmp42\0\0\0\0mp42isom",
      24);
  broken += std::string(4000, '\x55');
  std::ofstream(dir / "ads/broken.mp4", std::ios::binary) << broken;
  OpenWith({{"broken", "broken.mp4"}});
  ASSERT_TRUE(sticker->IsReady());
  FinishLevel();
  EXPECT_TRUE(WaitUntil([this] { return !visual->ActiveSelf(); }));
  EXPECT_TRUE(log.Has("cannot be played", LogLevel::Error));
}

}  // namespace
}  // namespace farm
