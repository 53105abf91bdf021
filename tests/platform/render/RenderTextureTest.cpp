/*
 * Checks how pixel frames travel from memory to the window: a test creates a RenderTexture,
 * uploads RGBA bytes or YUV planes into it, and Show puts a TextureView in the scene that
 * stretches it over the whole output. Pixel then draws a frame and reads the result back.
 */
#include <vector>

#include "RenderFixture.h"
#include "platform/render/RenderTexture.h"

namespace platform::testing {
namespace {

// Shows a render texture over the whole window, as a UI image would.
class TextureView : public Renderable {
 public:
  const RenderTexture* Source = nullptr;
  RenderPass Pass() const override { return RenderPass::UI; }
  void Draw(RenderContext& ctx) override {
    if (Source && Source->Texture())
      SDL_RenderCopy(ctx.renderer, Source->Texture(), nullptr, nullptr);
  }
};

class RenderTextureTest : public RenderFixture {
 protected:
  // The view keeps only a pointer, so the texture must outlive every frame drawn after this call.
  void Show(const RenderTexture& texture) {
    scene_->CreateObject("View")->AddComponent<TextureView>()->Source = &texture;
  }
};

TEST_F(RenderTextureTest, RgbaFramesShow) {
  RenderTexture texture;
  ASSERT_TRUE(texture.Create(2, 2));
  EXPECT_EQ(texture.Width(), 2);
  std::vector<Uint8> frame = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  ASSERT_TRUE(texture.UploadRgba(frame.data(), 8));
  EXPECT_EQ(texture.FrameNumber(), 1u);
  Show(texture);
  EXPECT_EQ(Pixel(32, 32), kRed);
  // Turns each pixel from (255, 0, 0, 255) to (0, 0, 255, 255). Show isn't called again, because
  // the view reads the same texture.
  for (size_t i = 0; i < frame.size(); i += 4) frame[i] = 0, frame[i + 2] = 255;
  ASSERT_TRUE(texture.UploadRgba(frame.data(), 8));
  EXPECT_EQ(Pixel(32, 32), kBlue);
}

TEST_F(RenderTextureTest, YuvFramesShow) {
  RenderTexture texture;
  ASSERT_TRUE(texture.Create(4, 2, RenderTexture::Format::Yuv420));
  // A 4x2 frame has 8 luma bytes, while each chroma plane is halved both ways to 2x1, hence 2
  // bytes.
  std::vector<Uint8> y(8, 81), u(2, 90), v(2, 240);  // red in BT.601
  ASSERT_TRUE(texture.UploadYuv(y.data(), 4, u.data(), 2, v.data(), 2));
  Show(texture);
  Rgb p = Pixel(32, 32);
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.g, 60);
  EXPECT_LT(p.b, 60);
}

TEST_F(RenderTextureTest, WrongUsesAreRefused) {
  RenderTexture texture;
  std::vector<Uint8> bytes(64, 0);
  EXPECT_FALSE(texture.UploadRgba(bytes.data(), 8)) << "before Create";
  EXPECT_FALSE(texture.Create(0, 4));
  EXPECT_FALSE(texture.Create(3, 3, RenderTexture::Format::Yuv420)) << "odd 4:2:0 size";
  ASSERT_TRUE(texture.Create(2, 2));
  // A row is 2 pixels of 4 bytes, so the pitch must be at least 8.
  EXPECT_FALSE(texture.UploadRgba(bytes.data(), 4)) << "pitch shorter than a row";
  EXPECT_FALSE(texture.UploadYuv(bytes.data(), 2, bytes.data(), 1, bytes.data(), 1));
  EXPECT_EQ(texture.FrameNumber(), 0u);
  // Gone with the renderer it was made with.
  system_->Detach();
  EXPECT_EQ(texture.Texture(), nullptr);
}

}  // namespace
}  // namespace platform::testing
