#pragma once
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiText.h"

namespace platform {

// UI pieces of the test ads. They are drawn in the overlay pass, over the game's UI and the
// fade, and the pointer hits them first, as a real ad's native view would be.
class TestAdImage : public Image {
 public:
  TestAdImage() { SortingOrder = 1000; }
  RenderPass Pass() const override { return RenderPass::Overlay; }
  DrawKey HitOrder() const override;
  static void Describe(Schema<TestAdImage>& s);
};

class TestAdText : public UiText {
 public:
  TestAdText() { SortingOrder = 1000; }
  RenderPass Pass() const override { return RenderPass::Overlay; }
  DrawKey HitOrder() const override;
  static void Describe(Schema<TestAdText>& s);
};

// On the TestAds object: runs the network's clock every frame while its owner lives.
class TestAdClock : public Component {
 public:
  std::function<void()> Tick;
  std::weak_ptr<bool> Alive;

  void Update() override;
  static void Describe(Schema<TestAdClock>& s);
};

}  // namespace platform
