#pragma once
#include <cstdint>
#include <string>

namespace platform::testing {

// The seed every test starts with; a fixture may seed again.
inline constexpr uint64_t kTestSeed = 1;

// Puts every piece of process-wide state the engine and the game keep back to how a test starts:
// clocks, random seed, fault fatality, the trace, settings and their overrides, network and links,
// asset root, screen size, trigger world, pointer, sprite, font, clip and animation caches, the
// SDKs installed by tests, the game's static flags, and an empty preference store and data folder
// of the test program's own. The test main runs it before and after every test, so the one place to
// add a new piece of global state is here.
void ResetGlobalState();

// The data folder every test starts with (inside a scratch folder removed when the program ends).
const std::string& TestDataFolder();

}  // namespace platform::testing
