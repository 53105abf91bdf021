#include "platform/app/AppModule.h"
#include "platform/net/Http.h"

namespace platform {
namespace {

// Runs the HTTP worker thread for the life of the app.
class HttpModule : public AppModule {
 public:
  const char* Name() const override { return "http"; }
  bool Init(App& /*app*/, std::string& /*error*/) override {
    Http::Start();
    return true;
  }
  void Shutdown() override { Http::Shutdown(); }
};

FARM_REGISTER_MODULE(HttpModule);

}  // namespace
}  // namespace platform
