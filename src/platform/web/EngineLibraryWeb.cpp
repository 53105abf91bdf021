// The browser links one program: what the desktop loads from its engine libraries is linked in
// (the HTTP transport over fetch) or missing (there is no video decoder).
#include <cstring>

#include "platform/core/EngineLibrary.h"
#include "platform/net/HttpTransport.h"

namespace platform {

namespace detail {
HttpTransport* FetchHttpTransport();
}

void* EngineLibrarySymbol(const char* file, const char* symbol, std::string& error) {
  if (std::strcmp(file, "libfarm_http.so") == 0 &&
      std::strcmp(symbol, "farm_http_transport") == 0) {
    return reinterpret_cast<void*>(&detail::FetchHttpTransport);
  }
  if (std::strcmp(file, "libfarm_video.so") == 0) {
    error = "video is not played in the browser";
    return nullptr;
  }
  error = std::string("cannot load ") + file + ": there are no engine libraries in the browser";
  return nullptr;
}

bool EngineLibraryLoaded(const char* file) { return std::strcmp(file, "libfarm_http.so") == 0; }

}  // namespace platform
