#include "platform/store/Persist.h"

namespace platform {

void PersistWrite(const std::string& /*path*/) {}

}  // namespace platform
