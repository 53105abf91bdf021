#pragma once

namespace farm {

// The three kinds of fish in the pond; each has its own row in the catch list.
enum class FishType { Red = 0, Blue = 1, Yellow = 2 };

}  // namespace farm
