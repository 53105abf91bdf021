/*
 * Keeps one process-wide atomic offline flag, false at start, and answers reachability by negating
 * it.
 */
#include "platform/app/Network.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> offline{false};
}  // namespace

bool Network::IsReachable() { return !offline.load(std::memory_order_relaxed); }

void Network::SetOffline(bool value) { offline.store(value, std::memory_order_relaxed); }

}  // namespace platform
