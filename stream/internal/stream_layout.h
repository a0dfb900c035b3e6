// The chain-wide values of a stream build and its layout: which steps exist, how long each is, and
// where the read-back instructions go. build_stream.cpp fills the contents in.
#pragma once

#include <cstdint>
#include <vector>

#include "stream/build_rows.h"
#include "stream/chain_values.h"
#include "stream/turbo_stream.h"

namespace torvex::stream {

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
