#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AssetFile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

namespace platform::testing {

// Solid-colour sprites of a tiny atlas; 8 pixels are one world unit.
//   red, green, blue, white: 8x8, pivot centre
//   split: 16x8, left half red, right half blue
//   tall: 4x16 white, pivot at the bottom centre
//   other: 8x8 yellow on a second page
//   far: 128x16 green at the far end of a 1024x16 magenta third page (texels far from the page's
//     origin, as on the game's big pages); mark: 8x8 blue at that page's origin
inline const char* kManifest = R"({"ppu": 8, "sprites": {
  "red":   {"image": "art/page0.png", "rect": [0, 0, 8, 8], "pivot": [0.5, 0.5]},
  "green": {"image": "art/page0.png", "rect": [8, 0, 8, 8], "pivot": [0.5, 0.5]},
  "blue":  {"image": "art/page0.png", "rect": [16, 0, 8, 8], "pivot": [0.5, 0.5]},
  "white": {"image": "art/page0.png", "rect": [24, 0, 8, 8], "pivot": [0.5, 0.5]},
  "split": {"image": "art/page0.png", "rect": [32, 0, 16, 8], "pivot": [0.5, 0.5]},
  "tall":  {"image": "art/page0.png", "rect": [48, 0, 4, 16], "pivot": [0.5, 0]},
  "other": {"image": "art/page1.png", "rect": [0, 0, 8, 8]},
  "far":   {"image": "art/page2.png", "rect": [896, 0, 128, 16], "pivot": [0.5, 0.5]},
  "mark":  {"image": "art/page2.png", "rect": [0, 0, 8, 8], "pivot": [0.5, 0.5]}
 },
 "sequences": {"colours": ["red", "green", "blue"]}})";

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kYellow{255, 255, 0}, kBlack{0, 0, 0};

// A hidden window and renderer, the render system, a live scene with a camera (half-height 1, at
// the origin, black background) and the atlas above in a scratch asset folder.
class RenderFixture : public EngineFixture {
 protected:
  static constexpr int kDefaultSize = 64;

  void SetUp() override { Open(kDefaultSize, kDefaultSize); }
  void TearDown() override {
    Close();
    EngineFixture::TearDown();
  }

  void Open(int width, int height) {
    // Video stays up for the whole program.
    static const bool videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ASSERT_TRUE(videoReady) << SDL_GetError();
    std::filesystem::create_directories(assets_ / "art");
    WritePages();
    CopyFont();
    SetAssetRoot(assets_.Path());
    std::string error;
    ASSERT_TRUE(SpriteAtlas::Instance().LoadText(kManifest, "sprites.json", error)) << error;

    window_ = SDL_CreateWindow("render test", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    system_ = std::make_unique<RenderSystem>();
    system_->Attach(renderer_);

    ReplaceScene();
    GoLive();
    GameObject* cam = scene_->CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -10});
    camera_ = cam->AddComponent<Camera>();
    camera_->BackgroundColor = {0, 0, 0, 1};
  }

  // Destroys the scene, then the textures, the renderer and the window.
  void Close() {
    scene_.reset();
    system_.reset();
    SpriteAtlas::Instance().Clear();
    Fonts::Instance().Clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
  }

  // Closes the window and opens another of this size.
  void Reopen(int width, int height) {
    Close();
    Open(width, height);
  }

  GameObject* AddSprite(const std::string& name, const std::string& sprite, Vector3 position = {},
                        GameObject* parent = nullptr) {
    GameObject* g = scene_->CreateObject(name, parent);
    g->GetTransform().SetPosition(position);
    g->AddComponent<SpriteRenderer>()->Sprite = SpriteRef(sprite);
    return g;
  }

  // Draws the frame and reads one pixel (top-left origin).
  Rgb Pixel(int x, int y, bool draw = true) {
    if (draw) system_->RenderFrame(false);
    Uint8 px[4] = {0, 0, 0, 0};
    SDL_Rect r{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, px, 4), 0)
        << SDL_GetError();
    return {px[0], px[1], px[2]};
  }

  // The whole frame, row by row (top-left origin).
  std::vector<Rgb> Pixels(bool draw = true) {
    if (draw) system_->RenderFrame(false);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    std::vector<Uint8> px(static_cast<size_t>(w) * h * 4);
    EXPECT_EQ(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4),
              0);
    std::vector<Rgb> out(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out.size(); ++i) out[i] = {px[i * 4], px[i * 4 + 1], px[i * 4 + 2]};
    return out;
  }

  // The bounding box of pixels brighter than `threshold` in any channel (w 0 when none).
  SDL_Rect LitBox(int threshold = 100, bool draw = true) {
    std::vector<Rgb> frame = Pixels(draw);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgb& p = frame[static_cast<size_t>(y) * w + x];
        if (p.r > threshold || p.g > threshold || p.b > threshold) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
      }
    }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }

  ScratchFolder assets_{"render"};
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<RenderSystem> system_;
  Camera* camera_ = nullptr;

 private:
  void WritePages() {
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 64, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(page, nullptr, SDL_MapRGBA(page->format, 0, 0, 0, 0));
    auto fill = [page](int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
      SDL_Rect rect{x, y, w, h};
      SDL_FillRect(page, &rect, SDL_MapRGBA(page->format, r, g, b, 255));
    };
    fill(0, 0, 8, 8, 255, 0, 0);
    fill(8, 0, 8, 8, 0, 255, 0);
    fill(16, 0, 8, 8, 0, 0, 255);
    fill(24, 0, 8, 8, 255, 255, 255);
    fill(32, 0, 8, 8, 255, 0, 0);
    fill(40, 0, 8, 8, 0, 0, 255);
    fill(48, 0, 4, 16, 255, 255, 255);
    ASSERT_EQ(IMG_SavePNG(page, (assets_ / "art/page0.png").c_str()), 0);
    SDL_FreeSurface(page);
    SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(other, nullptr, SDL_MapRGBA(other->format, 255, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(other, (assets_ / "art/page1.png").c_str()), 0);
    SDL_FreeSurface(other);
    SDL_Surface* far = SDL_CreateRGBSurfaceWithFormat(0, 1024, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(far, nullptr, SDL_MapRGBA(far->format, 255, 0, 255, 255));
    SDL_Rect mark{0, 0, 8, 8}, green{896, 0, 128, 16};
    SDL_FillRect(far, &mark, SDL_MapRGBA(far->format, 0, 0, 255, 255));
    SDL_FillRect(far, &green, SDL_MapRGBA(far->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(far, (assets_ / "art/page2.png").c_str()), 0);
    SDL_FreeSurface(far);
  }

  // The built font, or the system copy the build takes it from.
  void CopyFont() {
    std::filesystem::path from;
    if (const char* built = std::getenv("FARM_ASSETS")) {
      from = std::filesystem::path(built) / "fonts/Quicksand-Bold.ttf";
    }
    std::error_code ec;
    if (from.empty() || !std::filesystem::exists(from, ec)) {
      from = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
    }
    std::filesystem::create_directories(assets_ / "fonts");
    std::filesystem::copy_file(from, assets_ / "fonts/Quicksand-Bold.ttf",
                               std::filesystem::copy_options::overwrite_existing, ec);
    Fonts::Instance().SetFontFile("fonts/Quicksand-Bold.ttf");
  }
};

}  // namespace platform::testing
