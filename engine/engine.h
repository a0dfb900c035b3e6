// The engine: one object owns the context and drives one port through the chain driver, which only it
// and the handlers it calls hold. Callers come in through its members: dl_win_down (run_operation on
// the selected port), release, move_to_idle, status_security_fuse, the scan and the port routines.
// Operations built in other libraries (device operations, streams) are installed as handlers; an
// operation with no handler installed answers -14 and does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/result.h"
#include "engine/chain_driver.h"
#include "engine/engine_context.h"
#include "engine/message_sink.h"
#include "engine/progress_sink.h"
#include "engine/trace.h"
#include "port/port_io.h"

namespace torvex {

class Engine;

// The three work buffers of one dl_win_down call, kWorkBufferBytes each, zeroed.
struct WorkBuffers {
    std::vector<std::uint8_t> file;       // fuse map read from the JEDEC file: source of program and verify
    std::vector<std::uint8_t> scratch;    // defined-fuse map of the reader; UES work area
    std::vector<std::uint8_t> read_back;  // checksum and read-and-save work area
};

// What a handler gets for one operation: the chain driver it drives the selected port with, and the
// engine for its context and sinks.
struct OperationCall {
    Engine& engine;
    ChainDriver& chain;
    int op;
    std::optional<std::string_view> file_name;  // the JEDEC, configuration or stream file
    std::span<char> ues_text;                   // the caller's UES text (ops 10 to 12); empty otherwise
    WorkBuffers& buffers;
    // Stream play (ops 14 and 18) sets these when its result is -11, so that the failing-chip text can be
    // built: the last chip index of the stream and the verify result of each chip index.
    int last_chip_index = -1;
    std::function<EngineResult(int chip_index)> chip_result;
};

using OperationHandler = std::function<EngineResult(OperationCall&)>;

class Engine {
public:
    // `port` and `clock` must outlive the engine: a byte port that executes at once. Messages and progress
    // go nowhere until sinks are set.
    Engine(PortIo& port, Clock& clock);
    // A cable that queues (port/cable.h); it must outlive the engine.
    explicit Engine(Cable& cable);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // What made the cable fail (empty while it works). Once it failed, every operation fails: dl_win_down
    // and the scan answer -5, whatever the devices seemed to say.
    std::string cable_problem() const { return chain_.cable.problem(); }

    EngineContext& context() { return context_; }
    const EngineContext& context() const { return context_; }
    Trace& trace() { return trace_; }

    void set_message_sink(MessageSink* sink) { messages_ = sink ? sink : &no_messages_; }
    MessageSink& messages() { return *messages_; }
    // Where the device operations report the rows of the array they walk (nullptr: nowhere, the default).
    void set_progress_sink(ProgressSink* sink) { progress_ = sink ? sink : &no_progress_; }
    ProgressSink& progress() { return *progress_; }
    // The diagnostic trace goes to `out` (nullptr: off, the default).
    void set_trace_stream(std::ostream* out) { trace_.set_stream(out); }

    // Installs the routine that does operation `op` (0-4, 6, 10-18); replaces one installed before.
    void install_operation(EngineOp op, OperationHandler handler);

    // The one entry point. `status_port`/`data_port`: the selected port's registers; `position`: chain
    // position to work on; `op`: an EngineOp number (anything else gives -14 after the port tests);
    // `file_name`: the file of ops 0, 1, 3, 6, 10, 11, 13, 16, 17 (nullopt: none); `ues_text`: the caller's
    // UES buffer for ops 10 to 12; an empty span means no buffer, and only then are cable and power tested.
    EngineResult dl_win_down(std::uint16_t status_port, std::uint16_t data_port, std::int16_t position, int op,
                             std::optional<std::string_view> file_name = std::nullopt, std::span<char> ues_text = {});
    // Where the last operation that returned result::kInterrupted stopped (its last row report).
    const std::optional<ArrayProgress>& interrupted_at() const { return interrupted_at_; }
    // dl_win_down on the selected port (the context's status and data registers).
    EngineResult run_operation(std::int16_t position, EngineOp op,
                               std::optional<std::string_view> file_name = std::nullopt, std::span<char> ues_text = {});

    // The board let go: the chain to idle, then the data register at 0x18 (ISPEN and bit 4 high, every
    // other line low). Operation 9 does this after its cable and power tests; a successful Run Operation
    // does it once more at its end.
    void release();
    // Seven clocks with MODE high: every ISP device to idle, every TAP to Test-Logic-Reset and, in a JTAG
    // chain, on to Run-Test/Idle.
    void move_to_idle();
    // Hands the chain driver of the selected port to `player`, for files made elsewhere (SVF) that say
    // themselves which levels the cable's lines take; its result is returned (-5 when the cable failed).
    EngineResult drive_lines(const std::function<EngineResult(ChainDriver&)>& player);
    // The security-fuse test of the device at the current position: sets the context's read-protect flag
    // (1 when the security row of a zanKMR part reads all zeros). Result 0.
    EngineResult status_security_fuse();

    // Port routines the shell calls directly.
    void select_lpt_port(int n);
    // Cable (quick test) and power on LPT n, which becomes the selected port. Cable without power writes
    // the "power is not ON" lines to the messages.
    bool probe_lpt_port(int n);
    // The first of LPT1..3 with cable and power becomes the selected port; none: no port.
    void find_cable_port();
    // Whether any of LPT1..3 has the cable; the selected port is kept.
    bool any_port_has_cable();
    // The quick cable test and the power test on the selected port, as the port listing shows them.
    bool cable_present_quick();
    bool check_power();

    EngineResult get_daisychain_elements(std::int16_t ignored = 0);
    // After a failed scan: the level SDO keeps from the first device on whatever is shifted in (a stuck or
    // undriven line), or nullopt when it follows or the board cannot tell. The chain is left in idle.
    std::optional<int> sdo_stuck_level();

private:
    Signals signals() { return chain_.signals(); }
    EngineResult call_operation(std::uint16_t status_port, std::uint16_t data_port, std::int16_t position, int op,
                                std::optional<std::string_view> file_name, std::span<char> ues_text);
    EngineResult dispatch(int op, OperationCall& call);
    EngineResult run_handler(EngineOp op, OperationCall& call);
    EngineResult scan_then(EngineOp op, OperationCall& call);
    EngineResult play_stream(EngineOp op, OperationCall& call);

    static constexpr int kOperationSlots = 19;

    std::optional<ArrayProgress> interrupted_at_;

    EngineContext context_;
    Trace trace_;
    ChainDriver chain_;
    NullMessageSink no_messages_;
    MessageSink* messages_ = &no_messages_;
    NullProgressSink no_progress_;
    ProgressSink* progress_ = &no_progress_;
    std::array<OperationHandler, kOperationSlots> handlers_;
};

}  // namespace torvex
