// The real millisecond clock: monotonic time, waits spin on it (the engine's timing is busy-waits).
#pragma once

#include "port/port_io.h"

namespace torvex {

class SteadyClock final : public Clock {
public:
    std::uint32_t now_ms() override;
    void wait_ms(std::uint32_t ms) override;
};

}  // namespace torvex
