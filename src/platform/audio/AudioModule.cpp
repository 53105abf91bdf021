#include <string>

#include "platform/app/AppModule.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

// Opens the mixer at start, pauses it with the app, closes it at the end. A machine without a
// sound device runs silent.
class AudioModule : public AppModule {
 public:
  const char* Name() const override { return "audio"; }
  bool Init(App&, std::string&) override {
    std::string why;
    if (!AudioSystem::Instance().Open(&why)) LogWarning("No audio output: {0}", why);
    return true;
  }
  void Pause(bool paused) override { AudioSystem::Instance().SetPaused(paused); }
  void Shutdown() override { AudioSystem::Instance().Close(); }
};

}  // namespace

FARM_REGISTER_MODULE(AudioModule);

}  // namespace platform
