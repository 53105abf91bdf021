/*
 * Checks lines and particle bursts by reading pixels and particle counts after frames of a chosen
 * length. The window shows 32 pixels a unit with world y 0 at row 32, so expected positions can be
 * worked out as pixel rows and columns. Burst makes an inactive object whose particles stand still
 * and stay opaque; the particle tests then change the settings they are about and activate it.
 */
#include "RenderFixture.h"
#include "platform/core/Random.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleBurst.h"

namespace platform::testing {
namespace {

using EffectsTest = RenderFixture;

TEST_F(EffectsTest, LineIsDrawnBetweenItsPointsWithItsWidth) {
  auto* line = scene_->CreateObject("Line")->AddComponent<LineRenderer>();
  line->Points = {{-1, 0.5f, 0}, {1, 0.5f, 0}};  // window y 16
  line->Width = 0.25f;                           // 8 pixels
  line->Color = {0, 1, 0, 1};
  EXPECT_EQ(Pixel(10, 16), kGreen);
  // The line covers rows 12 to 20, so row 14 is inside it, and rows 24 and 8 are outside.
  EXPECT_EQ(Pixel(50, 14, false), kGreen);
  EXPECT_EQ(Pixel(10, 24, false), kBlack);
  EXPECT_EQ(Pixel(10, 8, false), kBlack);
  // In the object's own space the transform moves it.
  line->UseWorldSpace = false;
  line->GetTransform().SetPosition({0, -1, 0});  // window y 48
  EXPECT_EQ(Pixel(10, 48), kGreen);
  EXPECT_EQ(Pixel(10, 16, false), kBlack);
  line->Points = {{0, 0, 0}};
  EXPECT_EQ(Pixel(10, 48), kBlack) << "one point draws nothing";
}

class ParticleTest : public RenderFixture {
 protected:
  ParticleBurst* Burst(bool playOnEnable) {
    GameObject* g = scene_->CreateObject("Burst");
    // Inactive until the fields are set, so that a burst played on enable uses them and not the
    // defaults.
    g->SetActive(false);
    auto* p = g->AddComponent<ParticleBurst>();
    p->Sprite = SpriteRef("white");
    p->PlayOnEnable = playOnEnable;
    p->Count = 6;
    p->Lifetime = 0.5f;
    p->SpeedMin = p->SpeedMax = 0;
    p->StartAlpha = p->EndAlpha = 1;
    return p;
  }
};

TEST_F(ParticleTest, PlaysOnEnableLivesItsLifetimeAndClearsOnDisable) {
  ParticleBurst* p = Burst(true);
  EXPECT_EQ(p->ParticleCount(), 0u);
  p->Owner().SetActive(true);
  EXPECT_EQ(p->ParticleCount(), 6u);
  EXPECT_EQ(Pixel(32, 32), kWhite);
  for (int i = 0; i < 20; ++i) Frame(0.02);  // 0.4 s
  EXPECT_EQ(p->ParticleCount(), 6u);
  // Ten more steps bring the time to 0.6 s, past the lifetime of 0.5 s.
  for (int i = 0; i < 10; ++i) Frame(0.02);
  EXPECT_EQ(p->ParticleCount(), 0u);
  EXPECT_EQ(Pixel(32, 32), kBlack);
  p->Emit(3);
  EXPECT_EQ(p->ParticleCount(), 3u);
  p->Owner().SetActive(false);
  EXPECT_EQ(p->ParticleCount(), 0u);
}

TEST_F(ParticleTest, EmitWorksBeforeActivationAndRespectsTheCap) {
  ParticleBurst* p = Burst(false);
  p->MaxParticles = 10;
  p->Emit(4);
  p->Owner().SetActive(true);
  EXPECT_EQ(p->ParticleCount(), 4u);
  p->Emit(100);
  EXPECT_EQ(p->ParticleCount(), 10u);
  p->Emit(-3);
  EXPECT_EQ(p->ParticleCount(), 10u);
}

TEST_F(ParticleTest, ParticlesFlyFallAndFade) {
  ParticleBurst* p = Burst(false);
  p->Owner().SetActive(true);
  p->Count = 1;
  p->SpeedMin = p->SpeedMax = 2;
  p->AngleMin = p->AngleMax = 0;  // to the right
  // After one step of 0.25 s the fall speed is 4 * 0.25 = 1, and 1 * 0.25 gives a drop of 0.25
  // units, 8 pixels.
  p->Gravity = 4;
  p->Lifetime = 10;
  p->EndAlpha = 0;
  p->Play();
  Frame(0.25);  // x 0.5; y -0.25 (one step: velocity first)
  SDL_Rect box = LitBox(10);
  EXPECT_NEAR(box.x + box.w / 2.0, 32 + 0.5 * 32, 2);
  EXPECT_NEAR(box.y + box.h / 2.0, 32 + 0.25 * 32, 2);
  EXPECT_LT(Pixel(box.x + box.w / 2, box.y + box.h / 2, false).r, 255) << "fading";
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameBurst) {
  auto burst = [this] {
    Random::Seed(42);
    ParticleBurst* p = Burst(false);
    p->Owner().SetActive(true);
    p->SpeedMin = 0.5f;
    p->SpeedMax = 1;
    p->Lifetime = 5;
    p->Play();
    Frame(0.3);
    std::vector<Rgb> frame = Pixels();
    // The first burst has to be gone before the second is drawn, or its particles would appear in
    // the second frame too.
    scene_->Destroy(&p->Owner());
    Frame();
    return frame;
  };
  std::vector<Rgb> first = burst();
  EXPECT_EQ(burst(), first);
}

}  // namespace
}  // namespace platform::testing
