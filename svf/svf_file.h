// An SVF file as the reader leaves it: statements in file order, each with the line it starts on, every
// scan already joined with the header and trailer in force and its TDI, MASK and SMASK made explicit, so
// that playing it needs no memory of earlier statements but the TAP state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvex::svf {

// The sixteen IEEE 1149.1 TAP states by their SVF names.
enum class TapState : std::uint8_t {
    reset,
    idle,
    drselect,
    drcapture,
    drshift,
    drexit1,
    drpause,
    drexit2,
    drupdate,
    irselect,
    ircapture,
    irshift,
    irexit1,
    irpause,
    irexit2,
    irupdate,
};

std::string_view state_name(TapState state);
std::optional<TapState> state_of_name(std::string_view upper_name);
// RESET, IDLE, DRPAUSE, IRPAUSE: where the bus may rest.
bool is_stable(TapState state);

enum class Command : std::uint8_t { sir, sdr, hir, tir, hdr, tdr, runtest, state, endir, enddr, frequency, trst };

std::string_view command_name(Command command);

enum class TrstMode : std::uint8_t { on, off, z, absent };

// Scan bits, packed (one bit of memory each); bit 0 is the first shifted, the rightmost hexadecimal digit's
// lowest bit.
using Bits = std::vector<bool>;

// One whole-chain shift: header, the statement's own bits, trailer.
struct Scan {
    Bits tdi;
    Bits expected;  // TDO to compare; empty when the scan compares nothing
    Bits mask;      // 1 where expected counts (same length as expected)
    TapState end_state = TapState::idle;
};

struct RunTest {
    TapState run_state = TapState::idle;
    TapState end_state = TapState::idle;
    std::uint64_t tck = 0;              // TCK cycles in run_state
    double min_seconds = 0;             // at least this long in run_state
    std::optional<double> max_seconds;  // as the file gives it; a PC cannot promise an upper bound
};

struct Statement {
    Command command{};
    int line = 0;
    Scan scan;                           // sir, sdr
    RunTest run;                         // runtest
    std::vector<TapState> path;          // state: the states in order, the last stable; endir/enddr: one
    std::optional<double> frequency_hz;  // frequency; nullopt: back to full speed
    TrstMode trst = TrstMode::off;       // trst
    std::uint32_t own_bits = 0;          // sir .. tdr: the length the statement gives
};

struct File {
    std::vector<Statement> statements;
};

// A file that cannot be played: the line (1-based) and what is wrong there.
struct ReadError {
    int line = 0;
    std::string reason;
    std::string text() const;  // "line N: REASON"
};

// Longest scan accepted (header and trailer included): 2^28 bits, a large FPGA's whole bitstream as one
// scan, as tools write it. Held packed, its TDI, TDO and MASK take 32 MiB each, and a play of it reads
// back 32 MiB more.
inline constexpr std::uint32_t kMaxScanBits = 1u << 28;
// Most scan bits a file may hold in all (TDI, TDO and MASK of every scan), so that a short file of long
// scans cannot ask for more memory than a machine has: 2^30 bits, 128 MiB packed, beside the file's text
// (kMaxSvfFileBytes at most).
inline constexpr std::uint64_t kMaxFileScanBits = 1ull << 30;
// Most TCK cycles one RUNTEST may ask for, and the longest wait.
inline constexpr std::uint64_t kMaxRunTestTck = 0xFFFFFFFFull;
inline constexpr double kMaxRunTestSeconds = 86400.0;

}  // namespace torvex::svf
