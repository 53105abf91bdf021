#include <string>

#include "platform/app/App.h"
#include "platform/app/AppModule.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiRect.h"

namespace platform {
namespace {

// Play scripts aim at a UI element's rectangle centre; other objects keep the earlier modules'
// placement (collider or position).
class UiModule : public AppModule {
 public:
  const char* Name() const override { return "ui"; }
  int Order() const override { return 150; }
  bool Init(App& app, std::string&) override {
    auto previous = app.GetHooks().objectToWindow;
    app.GetHooks().objectToWindow = [previous](const GameObject& object, Vector2& pixels) {
      if (const UiRect* rect = object.GetComponent<UiRect>()) {
        pixels = rect->WindowCenter();
        return true;
      }
      return previous ? previous(object, pixels) : false;
    };
    return true;
  }
};

}  // namespace

FARM_REGISTER_MODULE(UiModule);

}  // namespace platform
