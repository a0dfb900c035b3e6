// Monotonic milliseconds; a wait spins on the monotonic clock's own resolution until the time has passed
// (counting in whole milliseconds could end a wait up to a millisecond early).
#include "port/steady_clock.h"

#include <chrono>

namespace torvex {

std::uint32_t SteadyClock::now_ms() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SteadyClock::wait_ms(std::uint32_t ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {}
}

}  // namespace torvex
