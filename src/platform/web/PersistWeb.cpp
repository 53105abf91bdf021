#include <emscripten.h>

#include "platform/store/Persist.h"

namespace platform {

// The data folder is under the folder storage.js keeps in the browser's database; the copy
// runs on the page's thread after the write, whichever thread wrote.
void PersistWrite(const std::string& path) {
  if (path.rfind("/libsdl/", 0) != 0) return;
  MAIN_THREAD_ASYNC_EM_ASM({
    if (Module["farmPersist"]) Module["farmPersist"]();
  });
}

}  // namespace platform
