/*
 * Exercises the sprite atlas from manifest text to textures in memory. Looking a sprite up loads
 * nothing; its page is loaded when a draw or a Texture call first needs it, and can later be
 * released by age and made again. The atlas is a single shared instance with its own clock,
 * loading mode and page scale, so tests that change these put them back at the end. Scene loading
 * is covered too, since scene files refer to sprites by name.
 */
#include <string>

#include "RenderFixture.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/SpriteMask.h"

namespace platform::testing {
namespace {

using SpriteAtlasTest = RenderFixture;

TEST_F(SpriteAtlasTest, ManifestGivesRectsPivotsAndSequences) {
  const SpriteAtlas& atlas = SpriteAtlas::Instance();
  const Sprite* tall = atlas.Find("tall");
  ASSERT_NE(tall, nullptr);
  EXPECT_EQ(tall->Rect.x, 48);
  EXPECT_EQ(tall->Rect.h, 16);
  EXPECT_EQ(tall->Pivot.y, 0);
  // Sizes are in world units: 16 pixels at 8 pixels a unit make 2.
  EXPECT_NEAR(tall->Size().y, 2, 1e-6);
  EXPECT_EQ(atlas.Find("other")->Pivot.x, 0.5f) << "the pivot defaults to the centre";
  EXPECT_EQ(atlas.Find("carrots/none"), nullptr);
  ASSERT_NE(atlas.Sequence("colours"), nullptr);
  EXPECT_EQ(*atlas.Sequence("colours"), (std::vector<std::string>{"red", "green", "blue"}));
  // Sprites and sequences are looked up separately, so a sprite's name doesn't find a sequence.
  EXPECT_EQ(atlas.Sequence("red"), nullptr);
}

TEST_F(SpriteAtlasTest, EachPageIsLoadedOnceWhenFirstDrawn) {
  EXPECT_EQ(SpriteAtlas::Instance().LoadedPageCount(), 0u);
  AddSprite("A", "red");
  AddSprite("B", "green");
  system_->RenderFrame(false);
  // Red and green lie on the same page, so two sprites cost one load.
  EXPECT_EQ(SpriteAtlas::Instance().LoadedPageCount(), 1u);
  AddSprite("C", "other");
  system_->RenderFrame(false);
  EXPECT_EQ(SpriteAtlas::Instance().LoadedPageCount(), 2u);
}

TEST_F(SpriteAtlasTest, CollectedPagesLoadTogetherBeforeTheFrameIsShown) {
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  AddSprite("A", "red");
  AddSprite("C", "other");
  // From here until LoadCollected, drawing records which pages it needs instead of loading them.
  // The first frame therefore finds both pages, and LoadCollected brings them in together.
  atlas.BeginCollect();
  system_->RenderFrame(false);
  EXPECT_EQ(atlas.LoadedPageCount(), 0u) << "collecting only notes the pages";
  EXPECT_EQ(atlas.LoadCollected(), 2u);
  EXPECT_EQ(atlas.LoadedPageCount(), 2u);
  system_->RenderFrame(false);
  EXPECT_EQ(atlas.LoadedPageCount(), 2u);
}

TEST_F(SpriteAtlasTest, AsynchronousPagesAreSkippedUntilDecoded) {
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  atlas.SetAsyncLoading(true);
  const Sprite* red = atlas.Find("red");
  EXPECT_EQ(atlas.Texture(*red), nullptr) << "the first request starts the decode";
  SDL_Texture* texture = nullptr;
  // The decode finishes at a time the test can't know, so it asks again every 2 ms. The limit of
  // 500 tries, about a second of waiting, makes a decode that never ends fail the test instead of
  // hanging it.
  for (int i = 0; i < 500 && !texture; ++i) {
    SDL_Delay(2);
    texture = atlas.Texture(*red);
  }
  atlas.SetAsyncLoading(false);
  EXPECT_NE(texture, nullptr);
  EXPECT_EQ(atlas.LoadedPageCount(), 1u);
}

TEST_F(SpriteAtlasTest, PagesNotDrawnForAWhileAreReleasedAndComeBack) {
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  AddSprite("A", "red");
  // The atlas measures idle time with the seconds passed to BeginFrame, so the test moves the
  // clock by hand and needs no waiting.
  atlas.BeginFrame(1);
  system_->RenderFrame(false);
  ASSERT_EQ(atlas.LoadedPageCount(), 1u);
  atlas.BeginFrame(4);
  EXPECT_EQ(atlas.ReleaseIdlePages(5), 0u) << "drawn 3 s ago";
  // The page was last drawn at 1, so it has now been idle for 5.5 s, over the limit of 5.
  atlas.BeginFrame(6.5);
  EXPECT_EQ(atlas.ReleaseIdlePages(5), 1u);
  EXPECT_EQ(atlas.LoadedPageCount(), 0u);
  system_->RenderFrame(false);
  EXPECT_EQ(atlas.LoadedPageCount(), 1u) << "drawn again, loaded again";
  EXPECT_EQ(atlas.ReleaseIdlePages(5), 0u) << "just drawn";
  atlas.BeginFrame(0);
}

TEST_F(SpriteAtlasTest, PagesLeftBehindByANewScreenGoWhileOthersStay) {
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  GameObject* old = AddSprite("Old", "red");  // page 0: the screen left behind
  atlas.BeginFrame(1);
  system_->RenderFrame(false);
  // The old sprite must be out of the scene before the next drawing, or page 0 would count as
  // still in use.
  scene_->Destroy(old);
  Frame();
  AddSprite("New", "other");  // page 1: the new screen
  atlas.BeginFrame(1.1);
  system_->RenderFrame(false);
  ASSERT_EQ(atlas.LoadedPageCount(), 2u);
  EXPECT_EQ(atlas.ReleasePagesLeftBehind(0.3), 0u) << "left 0.1 s ago";
  atlas.BeginFrame(2);
  system_->RenderFrame(false);
  // Page 0 was last drawn at 1, before page 1 was loaded at 1.1, and that is now 1 s ago. Page 1
  // has just been drawn and stays.
  EXPECT_EQ(atlas.ReleasePagesLeftBehind(0.3), 1u);
  EXPECT_EQ(atlas.LoadedPageCount(), 1u);
  // A page drawn after the last load (sprites of one animation on two pages) stays.
  AddSprite("Again", "red");
  atlas.BeginFrame(3);
  system_->RenderFrame(false);
  atlas.BeginFrame(4);
  // Both pages have been idle for 1 s, well over 0.3, yet neither goes: both were drawn at 3, when
  // page 0 was last loaded. Age alone isn't enough; a page must also have gone undrawn since the
  // latest load.
  EXPECT_EQ(atlas.ReleasePagesLeftBehind(0.3), 0u);
  atlas.BeginFrame(0);
}

TEST_F(SpriteAtlasTest, PagesAreMadeAtTheScaleTheyAreDrawnAt) {
  SpriteAtlas& atlas = SpriteAtlas::Instance();
  // The split sprite fills the window: red on the left half, blue on the right.
  AddSprite("B", "split");
  // Two samples in each half, away from the colour edge at x 32, where scaling may blend red and
  // blue.
  const int xs[] = {8, 24, 40, 56};
  std::vector<Rgb> full;
  for (int x : xs) full.push_back(Pixel(x, 32));
  ASSERT_EQ(atlas.LoadedPageBytes(), 64u * 16 * 4);
  atlas.SetPageScale(0.5f);
  EXPECT_EQ(atlas.LoadedPageCount(), 0u) << "a new scale releases the pages";
  for (size_t i = 0; i < full.size(); ++i) {
    // The first Pixel call draws and so loads the page again at the new scale. The one in the
    // message only rereads that frame.
    EXPECT_TRUE(Near(Pixel(xs[i], 32), full[i])) << xs[i] << ": " << Pixel(xs[i], 32, false);
  }
  // Half the scale in both directions leaves a quarter of the bytes: 1024 instead of 4096.
  EXPECT_EQ(atlas.LoadedPageBytes(), 32u * 8 * 4);
  atlas.SetPageScale(1);
}

TEST_F(SpriteAtlasTest, ThePageScaleFollowsTheOutputAndTheCamera) {
  // A camera that shows 100 units up and down draws the 8-pixel art smaller than the canvas.
  Camera::Main()->OrthographicSize = 100;
  // Each case is output height, fixed scale and expected result; a fixed scale of 0 means it is
  // worked out. For 768, 768 / 1080 * 24 is 17.07, which rounds up to 18, so a page is never made
  // smaller than it is drawn.
  const std::tuple<int, float, float> cases[] = {
      {720, 0, 16 / 24.0f},                // 720 / 1080
      {1080, 0, 1},         {2160, 0, 1},  // never above the art's own size
      {768, 0, 18 / 24.0f},                // 0.711 up to whole 24ths
      {720, 0.5f, 0.5f},                   // engine.render.pageScale
  };
  for (auto [height, fixed, scale] : cases) {
    EXPECT_FLOAT_EQ(RenderSystem::PageScaleFor(height, fixed), scale) << height << " " << fixed;
  }
  // The 64-pixel window's camera at 1 unit draws 32 pixels a unit of the 8-pixel art.
  Camera::Main()->OrthographicSize = 1;
  // The same height gave 16/24 with the distant camera. Art that the camera enlarges needs its
  // full detail, so the scale rises to 1.
  EXPECT_FLOAT_EQ(RenderSystem::PageScaleFor(720), 1);
}

TEST_F(SpriteAtlasTest, BrokenManifestsAreRefusedAndKeepTheOldOne) {
  // Each broken text is paired with what the error must mention, mostly the JSON path of the bad
  // value.
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "not valid JSON"},
      {R"({"ppu": 0, "sprites": {}})", "/ppu"},
      {R"({"ppu": 8})", "/sprites"},
      {R"({"sprites": {"a": {"rect": [0, 0, 1, 1]}}})", "/sprites/a/image"},
      {R"({"sprites": {"a": {"image": "p.png", "rect": [0, 0, -1, 1]}}})", "/sprites/a/rect"},
      {R"({"sprites": {"a": {"image": "p.png", "rect": [0, 0, 1, 1], "pivot": [0]}}})",
       "/sprites/a/pivot"},
      {R"({"sprites": {"a": {"image": "p.png", "rect": [0, 0, 1, 1]}}, "sequences": {"s": ["b"]}})",
       "/sequences/s"},
  };
  for (auto [text, where] : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(SpriteAtlas::Instance().LoadText(text, "bad.json", error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find(where), std::string::npos) << error;
    // A refused manifest must leave the sprites loaded by the fixture in place.
    EXPECT_NE(SpriteAtlas::Instance().Find("red"), nullptr);
  }
}

TEST_F(SpriteAtlasTest, SceneFilesNameSpritesAndAMissingOneFailsTheLoad) {
  std::vector<LoadError> errors;
  ASSERT_TRUE(SceneLoader::LoadText(*scene_, R"({"objects": [
      {"name": "Mole", "components": [
        {"type": "SpriteRenderer", "Sprite": "tall", "FlipX": true, "Color": "#ff000080",
         "MaskInteraction": "VisibleInsideMask"}]},
      {"name": "Empty", "components": [{"type": "SpriteRenderer", "Sprite": null}]}]})",
                                    "good.json", errors))
      << SceneLoader::FormatErrors(errors);
  auto* mole = scene_->Find("Mole")->GetComponent<SpriteRenderer>();
  EXPECT_EQ(mole->Sprite.Name(), "tall");
  EXPECT_TRUE(mole->FlipX);
  // The last two hex digits are alpha: 80 is 128 of 255.
  EXPECT_NEAR(mole->Color.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(mole->MaskInteraction, SpriteMaskInteraction::VisibleInsideMask);
  // A null sprite is valid and gives an empty reference, unlike an unknown name, which is an
  // error.
  EXPECT_FALSE(scene_->Find("Empty")->GetComponent<SpriteRenderer>()->Sprite);

  // A copy keeps the sprite.
  GameObject* copy = scene_->Instantiate(*scene_->Find("Mole"));
  EXPECT_EQ(copy->GetComponent<SpriteRenderer>()->Sprite.Name(), "tall");

  errors.clear();
  EXPECT_FALSE(SceneLoader::LoadText(*scene_, R"({"objects": [
      {"name": "Bad", "components": [{"type": "SpriteRenderer", "Sprite": "carrots/no_such"}]}]})",
                                     "bad.json", errors));
  std::string text = SceneLoader::FormatErrors(errors);
  EXPECT_NE(text.find("carrots/no_such"), std::string::npos) << text;
  EXPECT_NE(text.find("bad.json"), std::string::npos) << text;
  EXPECT_NE(text.find("/components/0/Sprite"), std::string::npos) << text;
  // The failed load must not leave its object in the scene.
  EXPECT_EQ(scene_->Find("Bad"), nullptr);
}

}  // namespace
}  // namespace platform::testing
