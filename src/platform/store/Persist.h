#pragma once
#include <string>

namespace platform {

// Called after a file of the data folder was replaced or removed. On the desktop the change is
// on disk already; the browser keeps the folder in memory and copies it to its own storage.
void PersistWrite(const std::string& path);

}  // namespace platform
