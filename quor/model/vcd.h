// Value Change Dump interchange: the sample memory as one-bit signals named by the channel labels, one
// time step per sample period (the clock select where it is known), sample 16 384 at time 0 through
// "$timezero"; and the way back for up to 32 one-bit signals.
#pragma once

#include <cstdint>
#include <expected>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "quor/model/analyser_data.h"

namespace torvex::quor {

bool write_vcd(std::ostream& out, const AnalyserState& state);

struct VcdImport {
    AnalyserState state;               // samples, records of the imported channels, clock select
    int signals = 0;                   // one-bit signals taken (channels 1..signals)
    std::vector<std::string> dropped;  // signals left out: wider than one bit or past the 32nd
    std::int64_t dropped_samples = 0;  // samples outside the 32 768 the memory holds
    std::int64_t skipped_tokens = 0;   // text in the value changes that is no value change (skipped)
};

// The text of a whole file, and a stream read to its end.
std::expected<VcdImport, std::string> read_vcd(std::string_view text);
std::expected<VcdImport, std::string> read_vcd(std::istream& in);

}  // namespace torvex::quor
