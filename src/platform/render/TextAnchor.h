#pragma once
#include "platform/core/Schema.h"

namespace platform {

// Where a text block sits relative to its point or rectangle; also used for edge fitting.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// 0 left, 1 centre, 2 right.
inline int AnchorColumn(TextAnchor a) { return static_cast<int>(a) % 3; }
// 0 upper, 1 middle, 2 lower.
inline int AnchorRow(TextAnchor a) { return static_cast<int>(a) / 3; }

// Scene files name anchors by their names ("MiddleLeft").
[[maybe_unused]] inline const bool textAnchorNamesRegistered =
    RegisterEnumNames<TextAnchor>({{"UpperLeft", 0},
                                   {"UpperCenter", 1},
                                   {"UpperRight", 2},
                                   {"MiddleLeft", 3},
                                   {"MiddleCenter", 4},
                                   {"MiddleRight", 5},
                                   {"LowerLeft", 6},
                                   {"LowerCenter", 7},
                                   {"LowerRight", 8}});

}  // namespace platform
