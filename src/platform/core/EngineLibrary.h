#pragma once
#include <string>

namespace platform {

// Parts of the engine that only some paths need (the video decoder, the HTTP transport) live in
// libraries of their own beside libfarm_platform.so, loaded the first time they are used, so a
// start-up pays for neither them nor what they link (FFmpeg, libcurl).
//
// The address of `symbol` in the engine library `file` ("libfarm_video.so"), loading it on first
// use; null with `error` set when the library or the symbol cannot be found. Thread-safe; a
// library stays loaded for the rest of the run.
void* EngineLibrarySymbol(const char* file, const char* symbol, std::string& error);

// Whether the library has been loaded (tests, the start-up budget).
bool EngineLibraryLoaded(const char* file);

}  // namespace platform
