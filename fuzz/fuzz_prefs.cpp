// The preference store opening any prefs.json: it starts, keeps the file aside when it is not
// whole, and what it leaves on disk is always a whole file that opens again without a word.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"

namespace {

// A folder of its own in memory where possible: every write is fsynced.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    return base / ("farm-fuzz-prefs-" + std::to_string(::getpid()));
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  farm::fuzz::SetUpOnce();
  namespace fs = std::filesystem;
  const fs::path& dir = Folder();
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.json", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  {
    platform::PrefStore store;
    if (!store.Open(dir.string())) farm::fuzz::Broken("a store on a writable folder opens");
    int coins = store.GetInt("Coins", 0);
    if (!store.SetInt("Coins", coins + 1)) farm::fuzz::Broken("a change is stored");
  }
  // Whatever was read, the file now on disk is whole and holds the change.
  int warnings = 0;
  int id = platform::AddLogListener([&warnings](platform::LogLevel level, std::string_view) {
    if (level >= platform::LogLevel::Warning) ++warnings;
  });
  platform::PrefStore again;
  again.Open(dir.string());
  platform::RemoveLogListener(id);
  if (warnings != 0) farm::fuzz::Broken("the file written opens without a warning");
  if (!again.HasKey("Coins")) farm::fuzz::Broken("the change is on disk");
  fs::remove_all(dir, ec);
  return 0;
}
