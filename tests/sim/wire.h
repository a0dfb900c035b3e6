// A test's hands on the cable: the data-register levels of the download cable written one by one, SDO
// read from the status register, as a person wiring a board by hand would drive it.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/simulated_board.h"

namespace torvex::sim::testing {

inline constexpr std::uint16_t kData = 0x378;
inline constexpr std::uint16_t kStatus = 0x379;

class Wire {
public:
    explicit Wire(SimulatedBoard& board) : board_(board) {}

    void put(std::uint8_t value) { board_.write(kData, value); }

    // One SCLK pulse with MODE and SDI held; ends with SCLK low and the two lines as given.
    void clock(bool mode, bool sdi) {
        const std::uint8_t lines = static_cast<std::uint8_t>((mode ? 0x04 : 0) | (sdi ? 0x01 : 0));
        put(lines);
        put(lines | 0x02);
        put(lines);
    }

    bool sdo() { return (board_.read(kStatus) & 0x40) != 0; }

    // Reads n bits, the first read the least significant; each read is followed by a MODE-low clock with
    // `fill` on SDI.
    std::uint64_t read_bits(int n, bool fill = false) {
        std::uint64_t value = 0;
        for (int i = 0; i < n; ++i) {
            if (sdo()) value |= std::uint64_t{1} << i;
            clock(false, fill);
        }
        return value;
    }

    // Shifts n bits of `value`, least significant first, MODE low (MODE high on the last when asked).
    void shift_bits(std::uint64_t value, int n, bool mode_on_last = false) {
        for (int i = 0; i < n; ++i) clock(mode_on_last && i == n - 1, ((value >> i) & 1u) != 0);
    }

    // Shifts a sequence of bits, the first element first, and returns what SDO showed before each clock.
    std::vector<std::uint8_t> exchange(const std::vector<std::uint8_t>& bits, bool mode_on_last = false) {
        std::vector<std::uint8_t> seen;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            seen.push_back(sdo() ? 1 : 0);
            clock(mode_on_last && i + 1 == bits.size(), bits[i] != 0);
        }
        return seen;
    }

    void to_idle() {
        for (int i = 0; i < 7; ++i) clock(true, false);
        put(0x00);
    }
    void next_state() {
        clock(true, true);
        put(0x00);
    }

    // ISP chain in its shift state: loads one opcode per device, the device at the SDO end first.
    void load_instructions(const std::vector<std::uint8_t>& farthest_first) {
        for (std::uint8_t op : farthest_first) shift_bits(op, 5);
    }

private:
    SimulatedBoard& board_;
};

}  // namespace torvex::sim::testing
