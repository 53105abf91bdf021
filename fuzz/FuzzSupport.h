#pragma once
// Shared set-up of the fuzz targets: quiet logs, the built asset tree, faults not fatal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"

namespace farm::fuzz {

// Once per process: log lines are not printed (they still reach listeners), and asset paths
// resolve in FARM_FUZZ_ASSETS (the environment) or the fuzz build's own asset tree.
inline bool SetUpOnce() {
  static const bool done = [] {
    platform::SetLogToStderr(false);
    const char* assets = std::getenv("FARM_FUZZ_ASSETS");
    platform::SetAssetRoot(assets ? assets : FARM_FUZZ_ASSETS);
    return true;
  }();
  return done;
}

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A broken invariant is a finding: libFuzzer keeps the input that caused it.
[[noreturn]] inline void Broken(const char* what) {
  platform::SetLogToStderr(true);
  platform::LogError("fuzz invariant broken: {0}", what);
  std::abort();
}

}  // namespace farm::fuzz
