// Playing an SVF file on a JTAG chain: the walks between TAP states, the scans with their TDO compares,
// the RUNTEST waits, TRST. The file is walked once without lines first, so that a fault of the file
// (a STATE path that is no path) stops the play before anything is driven.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "svf/svf_file.h"

namespace torvex::svf {

// The four lines of a JTAG port, as a player drives them.
class JtagLines {
public:
    virtual ~JtagLines() = default;
    // One TCK cycle: TMS and TDI set while TCK is low, TDO sampled (when `sample`) before TCK rises.
    // Returns the sample (false when not sampled).
    virtual bool cycle(bool tms, bool tdi, bool sample) = 0;
    // `count` cycles with TMS at `tms` and TDI low, nothing sampled.
    virtual void cycles(std::uint64_t count, bool tms) {
        for (std::uint64_t i = 0; i < count; ++i) cycle(tms, false, false);
    }
    // A scan: one cycle per bit of `tdi` (1 or 0 each), TMS high on the last; with `read`, TDO of every
    // cycle into it (as long as `tdi`). Lines that queue override it to go to the wire once for it.
    virtual void shift(const Bits& tdi, Bits& read) {
        for (std::size_t i = 0; i < tdi.size(); ++i) {
            const bool tdo = cycle(i + 1 == tdi.size(), tdi[i], !read.empty());
            if (!read.empty()) read[i] = tdo;
        }
    }
    virtual void set_trst(bool asserted) = 0;
    // Waits at least `us` microseconds with the lines as they are.
    virtual void wait_us(std::uint64_t us) = 0;
};

// What a play (or a walk) counted.
struct PlayStats {
    std::size_t statements = 0;
    std::uint64_t scan_bits = 0;       // every SIR and SDR bit, headers and trailers included
    std::uint64_t tck_cycles = 0;      // every TCK the lines got, the walks between states included
    std::uint64_t compared_scans = 0;  // scans with TDO to compare
    double min_seconds = 0;            // the RUNTEST waits: their time, or their TCK count at the FREQUENCY in force
};

struct Mismatch {
    int line = 0;
    Command command = Command::sdr;
    Bits expected, read, mask;
    // "line N: TDO mismatch in SDR (B bits): expected 0x.., read 0x.., mask 0x.."
    std::string text() const;
};

struct PlayOutcome {
    PlayStats stats;
    std::optional<ReadError> fault;     // the file cannot be played; nothing was driven
    std::optional<Mismatch> mismatch;   // the play stopped at this scan
    std::optional<int> stopped_before;  // a stop request ended the play before the statement of this line
    bool ok() const { return !fault && !mismatch && !stopped_before; }
};

// Walks `file` without driving anything and without comparing: its statistics, or the fault that stops it.
PlayOutcome walk_svf(const File& file);

// What the caller of a play sees of it while it runs.
struct PlayControl {
    // Asked before each statement: true ends the play there (the statements before it played whole).
    std::function<bool()> stop = {};
    // Told before each statement and once at the end: `done` statements of `total` played.
    std::function<void(std::size_t done, std::size_t total)> progress = {};
};

// Walks the file, then, when it has no fault, plays it on `lines`: first five TMS-high clocks to
// Test-Logic-Reset (the state the chain is in is not known), then every statement. The first TDO
// mismatch stops the play once the scan has reached its end state.
PlayOutcome play_svf(const File& file, JtagLines& lines, const PlayControl& control = {});

}  // namespace torvex::svf
