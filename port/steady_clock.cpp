// Monotonic milliseconds; a wait spins until the difference (modulo 2^32) reaches the wanted time.
#include "port/steady_clock.h"

#include <chrono>

namespace torvex {

std::uint32_t SteadyClock::now_ms() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SteadyClock::wait_ms(std::uint32_t ms) {
    const std::uint32_t start = now_ms();
    while (static_cast<std::uint32_t>(now_ms() - start) < ms) {}
}

}  // namespace torvex
