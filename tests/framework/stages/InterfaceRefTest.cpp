/*
 * Checks what a call through an interface reference does when the object behind it is live, was
 * never set, or has been destroyed with its scene. The last two throw a fault rather than
 * dereferencing null.
 */
#include "framework/InterfaceRef.h"

#include <gtest/gtest.h>

#include <memory>

#include "shell/LevelEnd.h"
#include "platform/core/Scene.h"

namespace farm {
namespace {

class Holder : public Component, public ILevelDone {
 public:
  int done = 0;
  void LevelDone() override { ++done; }
};

TEST(InterfaceRefTest, ACallThroughAnEmptyOrGoneReferenceIsAHandleFault) {
  auto scene = std::make_unique<Scene>();
  GameObject* g = scene->CreateObject("Holder");
  auto* holder = g->AddComponent<Holder>();
  InterfaceRef<ILevelDone> live(holder), empty;
  live->LevelDone();
  EXPECT_EQ(holder->done, 1);
  EXPECT_THROW(empty->LevelDone(), HandleFault);

  InterfaceRef<ILevelDone> gone(holder);
  // Destroys the scene together with the component, so `holder` must not be used after this; the
  // reference notices and returns null.
  scene.reset();
  EXPECT_EQ(gone.Get(), nullptr) << "Get stays the way to test";
  try {
    gone->LevelDone();
    ADD_FAILURE() << "no fault";
  } catch (const HandleFault& f) {
    EXPECT_STREQ(f.what(), "call through a Handle<ILevelDone> whose object is gone");
  }
}

}  // namespace
}  // namespace farm
