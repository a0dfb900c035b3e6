// Streams made by hand with the layout a chain of that many chips has (the file reader refuses any
// other): the header steps, blank-check groups, row groups of `data` bits in each half, the final step.
#pragma once

#include <cstdint>
#include <vector>

#include "stream/turbo_stream.h"

namespace torvex::stream::test {

struct SmallShape {
    int chips = 4;
    int blank_check_groups = 0;  // above 0: a chain with zanKMR work (five-bit instruction slot)
    int row_groups = 1;
    std::uint16_t data = 48;   // bits of each row data step
    std::uint16_t read = 200;  // bits each blank-check data step compares
    bool program = true;
};

// The greatest step length taken from the table, and every stored bit a fixed pseudo-random pattern.
inline void fill_pseudo_random(TurboStream& s) {
    s.summary.greatest_step_length = s.greatest_length();
    s.allocate_bits(s.stored_bits());
    std::uint32_t x = 12345;
    for (std::uint64_t p = 0; p < s.stored_bits(); ++p) {
        x = x * 1103515245u + 12345u;
        s.set_bit(p, ((x >> 16) & 1u) != 0);
    }
}

inline TurboStream small_stream(const SmallShape& shape) {
    const auto n = static_cast<std::uint16_t>(shape.chips);
    const std::uint16_t slot = shape.blank_check_groups > 0 ? static_cast<std::uint16_t>(5 * n) : 0;
    const std::uint16_t instruction = static_cast<std::uint16_t>(5 * n);
    const std::uint16_t program = shape.program ? instruction : 0;
    std::vector<std::uint16_t> steps = {static_cast<std::uint16_t>(8 * n + 8), slot, slot, 0, 0, 0, 0, 0, program};
    if (slot != 0) steps[3] = steps[4] = static_cast<std::uint16_t>(16 * n);
    for (int g = 0; g < shape.blank_check_groups; ++g) {
        const std::uint16_t select = g == 0 ? 0 : instruction;
        const std::uint16_t read_back = g + 1 == shape.blank_check_groups ? instruction : 0;
        steps.insert(steps.end(), {instruction, 8, select, shape.read, 0, instruction, 0, instruction, shape.read, 0,
                                   instruction, read_back});
    }
    for (int k = 0; k < shape.row_groups; ++k)
        steps.insert(steps.end(), {slot, static_cast<std::uint16_t>(slot != 0 ? 1 : 0), instruction, shape.data,
                                   program, instruction, 0, instruction, shape.data, program, instruction, 0});
    steps.push_back(0);  // the final step: no security fuse
    TurboStream s;
    s.summary.last_chip_index = static_cast<std::uint8_t>(shape.chips - 1);
    s.summary.erase_pulse_ms = shape.program ? 220 : 0;
    s.summary.program_pulse_ms = shape.program ? 80 : 0;
    s.summary.last_step = static_cast<std::uint16_t>(steps.size() - 1);
    s.summary.blank_check_end = static_cast<std::uint16_t>(kHeaderSteps + kGroupSteps * shape.blank_check_groups);
    s.steps = std::move(steps);
    s.steps.push_back(0);
    fill_pseudo_random(s);
    return s;
}

// The same stream with other step lengths: each step keeps its first stored bits (zeros where it grew).
template <class NewLength>
TurboStream with_lengths(const TurboStream& from, NewLength new_length) {
    TurboStream s;
    s.summary = from.summary;
    s.steps = from.steps;
    for (int i = 0; i <= from.last_step(); ++i)
        s.steps[static_cast<std::size_t>(i)] = new_length(i, from.steps[static_cast<std::size_t>(i)]);
    s.summary.greatest_step_length = s.greatest_length();
    s.allocate_bits(s.stored_bits());
    const std::vector<std::uint64_t> old_at = from.bit_offsets();
    const std::vector<std::uint64_t> new_at = s.bit_offsets();
    for (int i = 0; i <= s.last_step(); ++i) {
        if (!s.stores_bits(i)) continue;
        const auto k = static_cast<std::size_t>(i);
        for (std::uint64_t b = 0; b < s.steps[k] && b < from.steps[k]; ++b)
            s.set_bit(new_at[k] + b, from.bit(old_at[k] + b));
    }
    return s;
}

}  // namespace torvex::stream::test
