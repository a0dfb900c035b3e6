// Value Change Dump interchange: the sample memory as one-bit signals named by the channel labels, one
// time step per sample period (the clock select where it is known), sample 16 384 at time 0 through
// "$timezero"; and the way back for up to 32 channels (one-bit signals and the bits of vectors) out of a
// window of a long dump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "quor/model/analyser_data.h"

namespace torvex::quor {

// `period_fs`: the sample period written, else the clock select's (one nanosecond for the external
// clock, whose period is not known). The time unit is the coarsest one the period is a whole number of.
bool write_vcd(std::ostream& out, const AnalyserState& state, std::optional<std::int64_t> period_fs = std::nullopt);

// The longest sample period an export writes: 32 768 samples of it stay within the VCD's 64-bit times.
inline constexpr std::int64_t kMaxExportPeriodFs = 100'000'000'000'000;  // 100 ms

// The coarsest time unit a VCD can declare ("1 ns", "10 us", "100 ms") that `fs` is a whole number of.
struct VcdTimescale {
    std::string text;
    std::int64_t fs = 1;
};
VcdTimescale coarsest_timescale(std::int64_t fs);

// A time on the command line: digits and a unit ("250us", "3 ms"), or digits alone in the file's units.
struct VcdTime {
    std::int64_t value = 0;
    std::int64_t unit_fs = 0;  // femtoseconds in one unit; 0: the file's own time unit
};
std::optional<VcdTime> parse_vcd_time(std::string_view text);

// "5 us", "200 ns", "1500 ps": the largest unit that writes the time as a whole number.
std::string vcd_time_text(std::int64_t fs);

// Which part of a long dump becomes the sample memory: from `from` (else 25 samples before the first
// change of any signal; else, for a file with "$timezero", where that puts the trigger), `samples` long.
struct VcdWindow {
    std::optional<VcdTime> from;
    int samples = kSampleCount;
};

// A one-bit signal or a vector's bit left out of an import (past the 32nd channel).
struct DroppedSignal {
    std::string scope;  // the scopes it is declared in, outermost first: "top.cpu"; empty at the top
    std::string name;   // "data"
    std::optional<std::int64_t>
        bit;  // the vector's bit, or a one-bit signal's declared index ("data [3]"); none: no index
    bool operator==(const DroppedSignal&) const = default;
};

// "37 bits past the 32 channels: top.cpu.data[8..31], top.bus.addr[0..4], top.irq and 2 more": the count, then
// neighbouring bits of one signal as a range, the list clipped to about `width` characters.
std::string dropped_signals_text(const std::vector<DroppedSignal>& dropped, std::size_t width = 240);

struct VcdImport {
    enum class Start { first_change, first_time, from, timezero };
    AnalyserState state;                 // samples, records of the imported channels, clock select, view position
    int signals = 0;                     // channels taken (one-bit signals and the bits of vectors)
    std::vector<DroppedSignal> dropped;  // signals or vector bits left out, each once however many scopes name it
    std::int64_t dropped_samples = 0;    // samples outside the window
    std::int64_t skipped_tokens = 0;     // text in the value changes that is no value change (skipped)
    Start start = Start::first_time;     // how the window was placed
    std::int64_t start_fs = 0;           // the time of sample 0 in the file
    std::int64_t first_change_fs = 0;    // the time of the first change of any signal (Start::first_change)
    std::int64_t period_fs = 0;          // the sample period found
    std::optional<std::string> warning;  // a sample period that is none of the clock rates
};

// The text of a whole file, and a stream read to its end.
std::expected<VcdImport, std::string> read_vcd(std::string_view text, const VcdWindow& window = {});
std::expected<VcdImport, std::string> read_vcd(std::istream& in, const VcdWindow& window = {});

// Labels of at most eight characters for these signal names, each distinct from the others: a name that is
// too long keeps its start and its index or number at the end ("Channel_10" -> "Channe10", "count[3]").
std::vector<std::string> short_labels(const std::vector<std::string>& names);

}  // namespace torvex::quor
