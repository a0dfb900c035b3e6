// The stop request: one lock-free flag, as a signal handler may set it.
#include "engine/stop_request.h"

#include <atomic>

namespace torvex {

namespace {

std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the flag");

}  // namespace

void request_stop() noexcept {
    g_stop.store(true, std::memory_order_relaxed);
}

bool stop_requested() noexcept {
    return g_stop.load(std::memory_order_relaxed);
}

void clear_stop_request() noexcept {
    g_stop.store(false, std::memory_order_relaxed);
}

}  // namespace torvex
