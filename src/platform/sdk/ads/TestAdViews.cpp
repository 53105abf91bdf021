/*
 * Registers the test ads' components, gives images and texts hit keys in the overlay pass they
 * draw in, and lets the clock forward each update to a callback.
 */
#include "platform/sdk/ads/TestAdViews.h"

#include "platform/core/TypeRegistry.h"

namespace platform {

FARM_REGISTER_COMPONENT(TestAdImage);
FARM_REGISTER_COMPONENT(TestAdText);
FARM_REGISTER_COMPONENT(TestAdClock);

void TestAdImage::Describe(Schema<TestAdImage>& s) { s.Base<Image>(); }
void TestAdText::Describe(Schema<TestAdText>& s) { s.Base<UiText>(); }
void TestAdClock::Describe(Schema<TestAdClock>&) {}

DrawKey TestAdImage::HitOrder() const {
  return {static_cast<int>(RenderPass::Overlay), SortingOrder, SortZ(), RegistrationOrder()};
}

DrawKey TestAdText::HitOrder() const {
  return {static_cast<int>(RenderPass::Overlay), SortingOrder, SortZ(), RegistrationOrder()};
}

void TestAdClock::Update() {
  // An expired Alive means the callback's owner is gone, so Tick is not run.
  if (!Alive.expired() && Tick) Tick();
}

}  // namespace platform
