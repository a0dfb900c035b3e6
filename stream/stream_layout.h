// The chain-wide values of a stream build and its layout: which steps exist, how long each is, and
// where the read-back instructions go. build_stream.h fills the contents in.
#pragma once

#include <cstdint>
#include <vector>

#include "stream/build_rows.h"
#include "stream/turbo_stream.h"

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

// How a row takes part in the row groups.
struct RowTerms {
    int x = 0;            // 1 for a non-6320X row in 6320X mode
    int half_rows = 0;    // in use: doubled for a non-6320X row in 6320X mode
    bool active = false;  // its operation is not NOP
    bool program = false;
};
RowTerms row_terms(const BuildRow& row, const ChainValues& chain);

// Data bits a row contributes to the data step of half-row j (0 for rows that do nothing, and beyond
// the row's half-rows). A zanKMR row at j = half-rows contributes to the UES step instead.
int data_length(const BuildRow& row, const RowTerms& terms, int j);

struct StreamLayout {
    ChainValues chain;
    std::vector<std::uint16_t> steps;  // S + 2 entries
};

// The chain-wide values and the step lengths of `rows` (scanned and classified). `j_flag`: the setup
// asks for an IEEE 1149.1 chain. Throws std::bad_alloc when memory runs out, std::length_error for a step longer than 65535 bits.
StreamLayout lay_out_stream(const BuildRows& rows, bool j_flag);

}  // namespace torvex::stream
