// dl_win_down and its dispatch, and the port routines that select a port.
#include "engine/engine.h"

#include <new>

#include "engine/cable_tests.h"
#include "engine/device/device_routines.h"
#include "engine/instruction_layer.h"
#include "engine/internal/chain_scan.h"
#include "engine/internal/failing_chip_text.h"
#include "engine/stop_request.h"

namespace torvex {

namespace {

// Compares as integers because op comes from the caller unchecked; a number such as 7 that names
// no operation simply matches nothing.
bool is_operation(int op, EngineOp named) {
    return op == static_cast<int>(named);
}

}  // namespace

// chain_ is handed context_ and trace_, which are declared before it in the class and so are
// already constructed here. Moving chain_ above them would break that order.
Engine::Engine(PortIo& port, Clock& clock) : chain_(port, clock, context_, trace_) {}

Engine::Engine(Cable& cable) : chain_(cable, context_, trace_) {}

void Engine::install_operation(EngineOp op, OperationHandler handler) {
    const int slot = static_cast<int>(op);
    // Slots run from 0 to 18; a number outside them is dropped without a report. Installing an
    // empty handler leaves the slot answering kUnknownOperation.
    if (slot >= 0 && slot < kOperationSlots) handlers_[static_cast<std::size_t>(slot)] = std::move(handler);
}

// Indexes handlers_ without a range check, so op must be 0 to 18. The callers pass only named
// EngineOp values or a number a case label has already matched.
EngineResult Engine::run_handler(EngineOp op, OperationCall& call) {
    const auto& handler = handlers_[static_cast<std::size_t>(op)];
    if (!handler) return result::kUnknownOperation;  // not built into this program: nothing was done
    return handler(call);
}

EngineResult Engine::dl_win_down(std::uint16_t status_port, std::uint16_t data_port, std::int16_t position, int op,
                                 std::optional<std::string_view> file_name, std::span<char> ues_text) {
    // Every allocation of an operation (the work buffers, fuse maps, file texts, the stream) is inside
    // this guard: memory running out is the operation's -20, never an exception out of the engine. A stop
    // requested while the operation walks an array ends it between two rows (engine/stop_request.h).
    interrupted_at_.reset();
    try {
        const EngineResult r = call_operation(status_port, data_port, position, op, file_name, ues_text);
        // On a queuing cable a failure may show only once the pending work is carried out, so the
        // flush has to come before failed() is asked. The test covers every normal return, so even
        // no_operation answers kNoCable once the cable has failed.
        chain_.signals().flush();
        // What a cable that failed on the way answered is no board's answer.
        return chain_.cable.failed() ? result::kNoCable : r;
    } catch (const std::bad_alloc&) {
        return result::kOutOfMemory;
    } catch (const OperationInterrupted& stop) {
        // Copied out because the exception object is gone after the handler, while
        // interrupted_at() is read by callers later.
        interrupted_at_ = stop.where;
        return result::kInterrupted;
    }
}

// Sorts the operation in two steps. Those on files or the stream in memory return from the switch
// before the context's port fields are touched; the rest record port and position, pass the port
// tests and go on to dispatch.
EngineResult Engine::call_operation(std::uint16_t status_port, std::uint16_t data_port, std::int16_t position, int op,
                                    std::optional<std::string_view> file_name, std::span<char> ues_text) {
    Trace::Scope scope(trace_, "dl_win_down");
    WorkBuffers buffers;
    buffers.file.assign(kWorkBufferBytes, 0);
    buffers.scratch.assign(kWorkBufferBytes, 0);
    buffers.read_back.assign(kWorkBufferBytes, 0);
    // The call refers to buffers, which ends with this function, so a handler must not keep it.
    // The -1 and the empty function mean that no chip results are offered until a stream handler
    // sets them.
    OperationCall call{*this, chain_, op, file_name, ues_text, buffers, -1, {}};

    // Operations on files and on the stream held in memory: no port, no change to the context.
    switch (op) {
        case static_cast<int>(EngineOp::no_operation): return result::kOk;
        case static_cast<int>(EngineOp::read_file_ues): return run_handler(EngineOp::read_file_ues, call);
        case static_cast<int>(EngineOp::write_file_ues): return run_handler(EngineOp::write_file_ues, call);
        case static_cast<int>(EngineOp::stream_build): {
            // Tested here although run_handler tests it too: its kUnknownOperation would reach the
            // next assignment and clear stream_loaded, although no build had been tried.
            if (!handlers_[static_cast<std::size_t>(EngineOp::stream_build)]) return result::kUnknownOperation;
            const EngineResult r = run_handler(EngineOp::stream_build, call);
            // A failed build clears the flag, whereas a failed save or load below leaves it as it
            // was.
            context_.stream_loaded = r == result::kOk ? 1 : 0;
            return r;
        }
        case static_cast<int>(EngineOp::stream_discard): {
            // Discarding when nothing is loaded succeeds without calling the handler. The flag is
            // cleared whatever the handler returns, so a second discard has nothing to do.
            EngineResult r = result::kOk;
            if (context_.stream_loaded != 0 && handlers_[static_cast<std::size_t>(EngineOp::stream_discard)])
                r = run_handler(EngineOp::stream_discard, call);
            context_.stream_loaded = 0;
            return r;
        }
        case static_cast<int>(EngineOp::stream_save):
        case static_cast<int>(EngineOp::stream_load): {
            const EngineResult r = run_handler(static_cast<EngineOp>(op), call);
            if (r == result::kOk) context_.stream_loaded = 1;
            return r;
        }
        default: break;
    }

    // Set before the port test, so even a call that ends with kNoCable has changed these fields.
    // lpt_number is not among them: the registers may come straight from the caller, with no LPT
    // number known.
    context_.tap_state = tap::kUnknown;
    context_.file_device_row = kNoFileDeviceRow;
    context_.current_position = position;
    context_.status_port = status_port;
    context_.data_port = data_port;
    // No port selected (start-up or Scan Board found no cable): no I/O at all, not even the cable test,
    // at addresses that belong to no parallel port.
    if (!is_lpt_port(status_port, data_port)) return result::kNoCable;

    // The span decides, not the operation number: read_chip_ues with an empty span is tested like
    // the others, and a non-empty span skips the tests for whatever operation it comes with.
    if (ues_text.empty()) {
        Signals s = signals();
        if (const EngineResult board = test_cable_and_power(s); board != result::kOk) return board;
    }
    return dispatch(op, call);
}

// Takes what the switch in call_operation let through, along three routes: a handler run directly,
// a handler run after a chain scan, and stream play with its list of failing chips. Numbers such
// as 7, 8, 19 or -1 match none and end in kUnknownOperation.
EngineResult Engine::dispatch(int op, OperationCall& call) {
    if (is_operation(op, EngineOp::release)) {
        release();
        return result::kOk;
    }
    for (EngineOp device_op : {EngineOp::program_and_verify, EngineOp::verify, EngineOp::read_and_save,
                               EngineOp::check_file, EngineOp::read_chip_ues})
        if (is_operation(op, device_op)) return run_handler(device_op, call);
    for (EngineOp scanning_op : {EngineOp::checksum, EngineOp::erase})
        if (is_operation(op, scanning_op)) return scan_then(scanning_op, call);
    for (EngineOp stream_op : {EngineOp::stream_run, EngineOp::stream_verify})
        if (is_operation(op, stream_op)) return play_stream(stream_op, call);
    return result::kUnknownOperation;
}

// Checksum and erase scan the chain first. A failed scan is returned as it is: there is no device to
// work on, and a checksum of nothing must not pass for a result.
EngineResult Engine::scan_then(EngineOp op, OperationCall& call) {
    // Checked before the scan so that an operation with no handler leaves the chain untouched.
    if (!handlers_[static_cast<std::size_t>(op)]) return result::kUnknownOperation;
    const EngineResult scan = get_daisychain_elements();
    if (scan != result::kOk) return scan;
    return run_handler(op, call);
}

// Runs the handler and, only when it reports kVerifyFailed and supplied chip_result, asks chip by
// chip which ones failed. The three context fields are cleared first, so after any other result
// they hold nothing from an earlier play.
EngineResult Engine::play_stream(EngineOp op, OperationCall& call) {
    context_.failing_chip_text.clear();
    context_.failing_chips.clear();
    context_.more_failing_chips = false;
    const EngineResult r = run_handler(op, call);
    if (r != result::kVerifyFailed || !call.chip_result) return r;
    std::vector<int> failed;
    std::optional<std::string> chips = failing_chip_text(call.last_chip_index, [&](int chip) {
        const EngineResult one = call.chip_result(chip);
        // Collects the numbers while failing_chip_text builds its text, so both come from one pass
        // over the results. Chip indexes count from 0 and chip numbers from 1: failures at 0 and 2
        // give {1, 3}.
        if (one == result::kVerifyFailed) failed.push_back(chip + 1);
        return one;
    });
    // The text is missing only when a chip's result was kInterrupted. The numbers gathered so far
    // are dropped and the context fields stay cleared.
    if (!chips) return result::kInterrupted;
    context_.failing_chip_text = std::move(*chips);
    // failing_chip_text stops at the first failure beyond the limit, so failed holds at most one
    // number too many. That extra one proves there are more and is then cut off, leaving the
    // numbers the text lists.
    context_.more_failing_chips = failed.size() > static_cast<std::size_t>(kFailingChipsListed);
    if (context_.more_failing_chips) failed.resize(static_cast<std::size_t>(kFailingChipsListed));
    context_.failing_chips = std::move(failed);
    return r;
}

EngineResult Engine::run_operation(std::int16_t position, EngineOp op, std::optional<std::string_view> file_name,
                                   std::span<char> ues_text) {
    return dl_win_down(context_.status_port, context_.data_port, position, static_cast<int>(op), file_name, ues_text);
}

// The chain goes to idle first, while the lines are still driven for it; only then does the data
// register take its release value. The last flush makes sure that write is not left in a queue.
void Engine::release() {
    move_to_idle();
    signals().out(kDataReleaseValue);
    signals().flush();
}

void Engine::move_to_idle() {
    // The torvex:: prefix is needed: inside the class the plain name finds the member, which takes
    // no argument. The other wrappers here use it for the same reason.
    torvex::move_to_idle(chain_);
    signals().flush();
}

// Makes none of dl_win_down's port, cable or power tests and catches no exception from the player.
// A failed cable overrides the player's own result.
EngineResult Engine::drive_lines(const std::function<EngineResult(ChainDriver&)>& player) {
    const EngineResult r = player(chain_);
    chain_.signals().flush();
    return chain_.cable.failed() ? result::kNoCable : r;
}

EngineResult Engine::status_security_fuse() {
    const EngineResult r = torvex::status_security_fuse(chain_);
    signals().flush();
    return chain_.cable.failed() ? result::kNoCable : r;
}

void Engine::select_lpt_port(int n) {
    torvex::select_lpt_port(context_, n);
}

// Port n stays selected even when the answer is false, so a caller that needs the earlier port
// must restore it. The cable is tested before power because the message states that a cable was
// found.
bool Engine::probe_lpt_port(int n) {
    torvex::select_lpt_port(context_, n);
    Signals s = signals();
    if (!torvex::cable_present_quick(s)) return false;
    if (torvex::check_power(s)) return true;
    messages_->show_message("\r\n\tThe zanTETHER Cable is detected on ");
    messages_->show_message("LPT" + std::to_string(n));
    messages_->show_message(",\r\n\tbut the power is not ON.\r\n\r\n");
    return false;
}

// The search goes on past a port with a cable but no power: if LPT1 is such a port and LPT2 has
// both, the message for LPT1 is written and LPT2 is selected.
void Engine::find_cable_port() {
    for (int n = 1; n <= kLptPortCount; ++n) {
        if (probe_lpt_port(n)) {
            torvex::select_lpt_port(context_, n);
            return;
        }
    }
    // The last probe left the highest port selected; 0 puts the context back to no port.
    torvex::select_lpt_port(context_, 0);
}

bool Engine::any_port_has_cable() {
    const std::int16_t lpt = context_.lpt_number;
    const std::uint16_t data = context_.data_port;
    const std::uint16_t status = context_.status_port;
    bool found = false;
    for (int n = 1; n <= kLptPortCount; ++n) {
        torvex::select_lpt_port(context_, n);
        Signals s = signals();
        if (torvex::check_cable(s)) found = true;
    }
    // Restored field by field, not through select_lpt_port(lpt), because dl_win_down can set the
    // registers without changing lpt_number, and reselecting by number could then give other
    // addresses.
    context_.lpt_number = lpt;
    context_.data_port = data;
    context_.status_port = status;
    return found;
}

bool Engine::cable_present_quick() {
    Signals s = signals();
    return torvex::cable_present_quick(s);
}

bool Engine::check_power() {
    Signals s = signals();
    return torvex::check_power(s);
}

EngineResult Engine::get_daisychain_elements(std::int16_t) {
    const EngineResult r = torvex::get_daisychain_elements(chain_);
    signals().flush();
    if (!chain_.cable.failed()) return r;
    // The length came from answers of a failed cable, so it is zeroed to keep later code from
    // working on devices that were never really read.
    context_.chain_length = 0;
    return result::kNoCable;
}

std::optional<int> Engine::sdo_stuck_level() {
    const std::optional<int> level = torvex::sdo_stuck_level(chain_);
    signals().flush();
    // With a failed cable the level says nothing about SDO, so it is reported as undecided.
    return chain_.cable.failed() ? std::nullopt : level;
}

}  // namespace torvex
