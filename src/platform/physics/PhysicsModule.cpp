#include "platform/app/AppModule.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics2D.h"

namespace platform {
namespace {

// Steps the 2D trigger world in every frame's physics phase.
class PhysicsModule : public AppModule {
 public:
  const char* Name() const override { return "physics"; }
  bool SceneCreated(Scene& scene, std::string&) override {
    Physics2D::Install(scene);
    return true;
  }
};

}  // namespace

FARM_REGISTER_MODULE(PhysicsModule);

}  // namespace platform
