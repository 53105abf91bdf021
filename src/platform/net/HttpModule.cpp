#include "platform/app/AppModule.h"
#include "platform/net/Http.h"

namespace platform {
namespace {

// Ends the HTTP worker with the app. The worker (and the library it lives in) starts with the
// first request.
class HttpModule : public AppModule {
 public:
  const char* Name() const override { return "http"; }
  void Shutdown() override { Http::Shutdown(); }
};

FARM_REGISTER_MODULE(HttpModule);

}  // namespace
}  // namespace platform
