/*
 * Opens shared libraries on demand and resolves symbols in them, keeping one handle per file name
 * in a map. A lookup takes the mutex, reuses the stored handle or opens the library, then asks it
 * for the symbol. Failed loads are not stored, so the next call tries again.
 */
#include "platform/core/EngineLibrary.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace platform {
namespace {

std::mutex mutex;
std::map<std::string, void*, std::less<>>& Loaded() {
  static std::map<std::string, void*, std::less<>> loaded;
  return loaded;
}

// The folder of the library this code is in; engine libraries are its neighbours.
std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&EngineLibrarySymbol), &info) == 0 || !info.dli_fname) {
    return {};
  }
  std::string path = info.dli_fname;
  auto slash = path.find_last_of('/');
  // The slash is kept so a file name can be appended directly: "/app/lib/libx.so" gives
  // "/app/lib/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void* EngineLibrarySymbol(const char* file, const char* symbol, std::string& error) {
  std::lock_guard lock(mutex);
  auto it = Loaded().find(file);
  if (it == Loaded().end()) {
    // Beside this library first (a build tree, an install), then the loader's own search.
    std::string beside = OwnFolder() + file;
    void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      // Copied at once, since the second dlopen may replace the text dlerror points to. This first
      // reason is the one reported if both attempts fail.
      std::string besideError = why ? why : beside + ": not found";
      handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        error = std::string("cannot load ") + file + ": " + besideError;
        return nullptr;
      }
    }
    it = Loaded().emplace(file, handle).first;
  }
  // Clears a stale error, so the message read after a failed dlsym belongs to that lookup.
  dlerror();
  void* address = dlsym(it->second, symbol);
  if (!address) {
    const char* why = dlerror();
    error = std::string("cannot find ") + symbol + " in " + file + ": " + (why ? why : "missing");
  }
  return address;
}

bool EngineLibraryLoaded(const char* file) {
  std::lock_guard lock(mutex);
  return Loaded().count(file) != 0;
}

}  // namespace platform
