// The replay of a set of zanPATTERN vector files through the cable, as an in-circuit tester plays them:
// each vector drives ISPEN, MODE, SCLK and SDI on the selected port's data register and compares SDO
// (status bit 0x40) with its expectation; wait lines hold the pins. Every text goes to the engine's
// messages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/result.h"
#include "engine/engine.h"
#include "engine/message_sink.h"
#include "engine/signals.h"

namespace torvex::ate {

// The data-register bits of the four driven columns.
inline constexpr std::uint8_t kPortIspen = 0x08;
inline constexpr std::uint8_t kPortMode = 0x04;
inline constexpr std::uint8_t kPortSclk = 0x02;
inline constexpr std::uint8_t kPortSdi = 0x01;

// A vector file is read whole; one of the longest chains, unsplit, stays well below this.
inline constexpr std::size_t kMaxVectorFileBytes = std::size_t{1} << 30;

// The state of one replay.
struct ReplayRun {
    std::uint8_t port_image = 0;  // what the data register was last given
    bool sdo_high = false;        // the SDO level last read
    std::uint32_t line = 0;       // line number within the current file
    std::int64_t vector = 0;      // successful port steps of the run, across its files
    std::int64_t compared = 0;    // port steps whose SDO was compared
    bool failed = false;
    bool stopped = false;     // ended early at a stop request
    bool jtag_chain = false;  // the files drive a JTAG chain (a file opened with its 32-bit ID check)
    std::string mismatch;     // the last mismatch as the messages said it, without the line ends
};

// One port step: ISPEN, MODE, SCLK and SDI take "1" or "0" (any other character leaves the line as it
// is), SDO is compared when `columns[4]` is "H" or "L", the cable flushed for it. 0, or -33 after the
// mismatch has been written. A replay queues its steps and compares them a block at a time.
EngineResult apply_vector(ReplayRun& run, Signals& lines, MessageSink& messages, const std::array<char, 5>& columns);

struct ReplayRequest {
    std::string base_name;  // as typed: its last path component cut at its first "." here
    int files = 1;          // 0 to 5000
    // Where the replay stands: file `file` (0-based) of `files`, named `name`, line `line` of `lines`;
    // called as each file starts (`lines` 0: not yet read), once it is read (line 0 of its lines), every
    // few thousand lines, and with file == files at the end.
    std::function<void(int file, int files, std::string_view name, std::uint32_t line, std::uint32_t lines)> progress;
    // Asked before each file and each line: true ends the replay there: the file being played is said
    // to be stopped (not failed), no further file is played, and the run ends "Stopped".
    std::function<bool()> stop = {};
    // Called where the run stops, before its end line, for the caller's own word on the stop.
    std::function<void()> on_stopped = {};
};

// How one file of the set ended, as a production record keeps it.
enum class FileEnd {
    passed,       // every line played, no mismatch
    failed,       // an SDO mismatch (-33)
    refused,      // a line the player cannot drive: nothing of the file was driven (-33)
    missing,      // not found or not readable (-8): no further file is played
    stopped,      // a stop request ended the replay in it (-34)
    not_reached,  // a file after the one the replay ended in
};

struct FileReplayed {
    std::string name;  // BASEi.tst
    FileEnd end = FileEnd::not_reached;
    EngineResult code = result::kOk;  // 0, -33, -8 or -34 as `end` says
    std::string text = {};            // what the messages said of it (the mismatch, the refused line, ...)
};

struct ReplayOutcome {
    bool started = false;                  // false: a port was assigned just now, or no port has the cable (-5 shown)
    bool successful = false;               // started, every file found and played without a mismatch, SDO compared
    int files_played = 0;                  // files opened and played, passed or failed
    int files_failed = 0;                  // files that failed (a mismatch or a refused line; a missing file included);
                                           // a file cut short by a stop request is not among them
    std::int64_t vectors = 0;              // the run's vector number at its end
    bool stopped = false;                  // a stop request ended it early (it is then not successful)
    std::vector<FileReplayed> files = {};  // every file of the set, in order, once started
};

// The base name cut at the first "." of its last path component (a leading "." is part of the name):
// "BOARD1.tst" gives "BOARD1", "BOARD.X.VEC" gives "BOARD", "v1.2/board" stays as it is.
std::string replay_base_name(std::string_view typed);
// File i of the set: base name, i in decimal, ".tst" (BOARD1 and 0 give BOARD10.tst).
std::string replay_file_name(std::string_view base, int i);

// The files of the request played in turn on `lines` (a fresh run), with the run's end line.
ReplayOutcome replay_vector_files(Signals& lines, MessageSink& messages, const ReplayRequest& request);

// The replay: with no port assigned the first port with the cable is assigned and nothing is played;
// with no cable on any port the -5 text is written. Otherwise each file is played in turn, the run's end
// line written and the outcome returned.
ReplayOutcome run_ate_replay(Engine& engine, const ReplayRequest& request);

}  // namespace torvex::ate
