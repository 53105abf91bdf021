// Scene files: any text given to the loader ends in a loaded scene or in errors naming the place,
// never in a crash. Includes resolve in the asset tree.
#include <vector>

#include "FuzzSupport.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  farm::fuzz::SetUpOnce();
  platform::Scene scene;
  std::vector<platform::LoadError> errors;
  bool loaded = platform::SceneLoader::LoadText(scene, farm::fuzz::Text(data, size),
                                                "fuzz/scene.json", errors);
  if (loaded != errors.empty()) farm::fuzz::Broken("a load fails exactly when it has errors");
  if (!loaded) {
    std::string text = platform::SceneLoader::FormatErrors(errors);
    if (text.empty()) farm::fuzz::Broken("errors are described");
  }
  return 0;
}
