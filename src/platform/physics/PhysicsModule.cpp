#include "platform/app/AppModule.h"
#include "platform/app/Settings.h"
#include "platform/core/Scene.h"
#include "platform/physics/CollisionLayers.h"
#include "platform/physics/Physics2D.h"

namespace platform {
namespace {

// Names the collision layers from the settings and steps the 2D trigger world in every frame's
// physics phase.
class PhysicsModule : public AppModule {
 public:
  const char* Name() const override { return "physics"; }
  bool Init(App&, std::string& error) override {
    std::string reason;
    if (CollisionLayers::LoadSettings(Settings::Instance(), &reason)) return true;
    error = "cannot load the collision layers: " + reason;
    return false;
  }
  bool SceneCreated(Scene& scene, std::string&) override {
    Physics2D::Install(scene);
    return true;
  }
};

}  // namespace

FARM_REGISTER_MODULE(PhysicsModule);

}  // namespace platform
