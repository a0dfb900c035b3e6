// The byte port the engine drives the cable through: a byte read and a byte write at an I/O address
// (the parallel port's data and status registers), and the millisecond clock that timed waits use.
#pragma once

#include <cstdint>

namespace torvex {

// Byte access to the parallel-port registers. Addresses are the PC's (0x378/0x379, 0x278/0x279,
// 0x3BC/0x3BD); each backend maps them to what it really drives.
class PortIo {
public:
    virtual ~PortIo() = default;
    virtual std::uint8_t read(std::uint16_t address) = 0;
    virtual void write(std::uint16_t address, std::uint8_t value) = 0;
};

// Monotonic millisecond clock. `wait_ms` returns once at least `ms` milliseconds have passed:
// the real clock spins on the monotonic time, the simulated board advances its virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t now_ms() = 0;
    virtual void wait_ms(std::uint32_t ms) = 0;
};

}  // namespace torvex
