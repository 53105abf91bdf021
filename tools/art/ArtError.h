#pragma once

#include <stdexcept>
#include <string>

namespace farm::art {

// A fault in the art sources or the build step; the message names the file.
class ArtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace farm::art
