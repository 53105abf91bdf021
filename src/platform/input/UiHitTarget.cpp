/*
 * Keeps the list of living UI elements that the pointer searches; constructors add to it and
 * destructors remove from it.
 */
#include "platform/input/UiHitTarget.h"

#include <algorithm>

namespace platform {
namespace {
std::vector<UiHitTarget*>& Registry() {
  static std::vector<UiHitTarget*> all;
  return all;
}
}  // namespace

UiHitTarget::UiHitTarget() { Registry().push_back(this); }

UiHitTarget::~UiHitTarget() { std::erase(Registry(), this); }

const std::vector<UiHitTarget*>& UiHitTarget::All() { return Registry(); }

}  // namespace platform
