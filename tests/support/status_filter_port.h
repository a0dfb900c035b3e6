// Test support: a simulated board whose status reads pass through a filter, so that a test can put a fault
// on SDO (or any status bit) at the edges or reads it chooses while the board itself stays as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "port/port_io.h"
#include "sim/simulated_board.h"

namespace torvex::test {

inline constexpr std::uint16_t kStatusRegister = 0x379;  // LPT1's status register, where SDO is read
inline constexpr std::uint8_t kSdoBit = 0x40;

class StatusFilterPort final : public PortIo, public Clock {
public:
    // The status byte the board gives and the board's edge count at the read; what the engine reads.
    using Filter = std::function<std::uint8_t(std::uint8_t status, std::uint64_t clocks)>;

    StatusFilterPort(sim::SimulatedBoard& board, Filter filter) : board_(board), filter_(std::move(filter)) {}
    std::uint8_t read(std::uint16_t address) override {
        const std::uint8_t v = board_.read(address);
        return address == kStatusRegister ? filter_(v, board_.clocks()) : v;
    }
    void write(std::uint16_t address, std::uint8_t value) override { board_.write(address, value); }
    std::uint32_t now_ms() override { return board_.now_ms(); }
    void wait_ms(std::uint32_t ms) override { board_.wait_ms(ms); }

private:
    sim::SimulatedBoard& board_;
    Filter filter_;
};

}  // namespace torvex::test
