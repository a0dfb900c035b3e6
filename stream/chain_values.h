// The chain-wide values a stream build settles on before it lays the steps out: the chain's kind, the
// pulses, the row-group bounds and the steps that matter to the summary. The build returns them beside
// the stream; the engine's stream holder keeps them for the summary lines.
#pragma once

#include <cstdint>

namespace torvex::stream {

inline constexpr int kNoStep = -1;

struct ChainValues {
    bool program_mode = false;
    bool jtag = false;
    bool kmr_work = false;
    bool mode_6320x = false;   // a 6320X row does something: one data half per row group
    int instruction_slot = 0;  // 5 with zanKMR work, else 0
    int chips = 0;             // rows of the chain
    std::uint16_t erase_pulse_ms = 0;
    std::uint16_t program_pulse_ms = 0;
    int half_rows_bound = 0;     // H
    int row_group_bound = 0;     // H, or H' in 6320X mode
    int blank_check_groups = 0;  // M
    int rows_at_once = 0;        // W
    int blank_check_end = 9;     // Q
    int last_step = 0;           // S
    int ues_step = kNoStep;      // u: the data step of the group of j = row_group_bound
    std::uint32_t ues_sum = 0;   // T: data bits of every programmed zanKMR row's UES
};

}  // namespace torvex::stream
