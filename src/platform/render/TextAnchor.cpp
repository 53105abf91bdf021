#include "platform/render/TextAnchor.h"

#include "platform/core/Schema.h"

namespace platform {

namespace {

// Scene files name anchors by their names ("MiddleLeft").
[[maybe_unused]] const bool textAnchorNamesRegistered =
    RegisterEnumNames<TextAnchor>({{"UpperLeft", 0},
                                   {"UpperCenter", 1},
                                   {"UpperRight", 2},
                                   {"MiddleLeft", 3},
                                   {"MiddleCenter", 4},
                                   {"MiddleRight", 5},
                                   {"LowerLeft", 6},
                                   {"LowerCenter", 7},
                                   {"LowerRight", 8}});

}  // namespace

}  // namespace platform
