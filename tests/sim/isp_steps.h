// ISP-chain steps a test drives by hand: put one device's instruction into execute while the others pass
// data through, move a register's contents in and out, hold an action for a pulse.
#pragma once

#include <cstdint>
#include <vector>

#include "wire.h"

namespace torvex::sim::testing {

inline constexpr std::uint8_t kAddress = 0b00001, kDataShift = 0b00010, kBulkErase = 0b00011, kProgramEven = 0b00111,
                              kProgramOdd = 0b01000, kProgramSecurity = 0b01001, kVerifyEvenLow = 0b01010,
                              kVerifyOddLow = 0b01011, kFlowThru = 0b01110, kProgramUes = 0b01111, kEraseAll = 0b10000,
                              kVerifyUes = 0b10001, kVerifyEvenHigh = 0b10010, kVerifyOddHigh = 0b10011,
                              kArchitecture = 0b10100, kVerifyUserCode = 0b10111, kProgramUserCode = 0b11010;

class IspSteps {
public:
    IspSteps(Wire& wire, int chain_length) : wire_(wire), length_(chain_length) {}

    // From anywhere to the shift state.
    void start() {
        wire_.to_idle();
        wire_.next_state();
    }

    // In the shift state: `op` for the device at `position`, flow-through for the others; then execute.
    void execute(std::uint8_t op, int position = 1) {
        for (int p = length_; p >= 1; --p) wire_.shift_bits(p == position ? op : kFlowThru, 5);
        wire_.next_state();
    }

    // In execute: the bits of a register, first element first; back to shift. Returns what SDO showed.
    std::vector<std::uint8_t> move(const std::vector<std::uint8_t>& bits) {
        auto seen = wire_.exchange(bits);
        wire_.next_state();
        return seen;
    }

    // Execute an action for `ms` of virtual time, then leave execute (commit).
    void pulse(std::uint8_t op, std::uint32_t ms, int position = 1, SimulatedBoard* board = nullptr) {
        execute(op, position);
        wire_.clock(false, false);
        if (board) board->wait_ms(ms);
        wire_.next_state();
    }

private:
    Wire& wire_;
    int length_;
};

inline std::vector<std::uint8_t> one_hot(int cells, int cell) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(cells), 0);
    if (cell >= 0 && cell < cells) bits[static_cast<std::size_t>(cell)] = 1;
    return bits;
}

inline std::vector<std::uint8_t> pattern(int cells, std::uint32_t seed) {
    std::vector<std::uint8_t> bits;
    for (int i = 0; i < cells; ++i) {
        seed = seed * 1103515245u + 12345u;
        bits.push_back(static_cast<std::uint8_t>((seed >> 16) & 1u));
    }
    return bits;
}

}  // namespace torvex::sim::testing
