// The stream operations of dl_win_down.
#include "stream/stream_operations.h"

#include <algorithm>
#include <filesystem>

#include "engine/cable_tests.h"
#include "engine/stop_request.h"
#include "stream/internal/player.h"
#include "stream/stream_file.h"

namespace torvex::stream {

namespace {

std::string file_of(const OperationCall& call) {
    return call.file_name ? std::string(*call.file_name) : std::string();
}

// The old stream and its chain values go first, so every failure exit leaves the holder empty;
// `problem` is copied before the result is tested because a refused build explains itself there.
EngineResult build(StreamHolder& holder, const OperationCall& call) {
    holder.discard();  // a failed build leaves no stream held
    holder.chain.reset();
    BuildResult built = build_stream(file_of(call), holder.build_options);
    holder.problem = built.problem;
    if (built.result != result::kOk) return built.result;
    // Read from the summary before the move below empties `built.stream`.
    call.engine.context().jtag_flag = built.stream->summary.jtag ? 1 : 0;
    holder.chain = built.chain;
    holder.hold(std::move(*built.stream));
    return result::kOk;
}

// Works on a local result and touches the held stream only once decoding has succeeded; the JTAG
// flag changes together with the stream, so the two stay in step.
EngineResult load(StreamHolder& holder, const OperationCall& call) {
    LoadedStream loaded = load_stream(file_of(call));
    holder.problem = loaded.problem;
    if (loaded.result != result::kOk) return loaded.result;  // the stream held before stays
    call.engine.context().jtag_flag = loaded.stream->summary.jtag ? 1 : 0;
    holder.hold(std::move(*loaded.stream));
    return result::kOk;
}

// Writes the held stream, then passes through `load`, whose result becomes that of the save: a
// file that was written but does not decode is reported as a failure, with the old stream still
// held.
EngineResult save(StreamHolder& holder, const OperationCall& call) {
    const TurboStream* stream = holder.stream();
    if (stream == nullptr) {
        holder.problem = "no stream is held";
        return result::kStreamFileMissing;
    }
    const EngineResult saved = save_stream(*stream, file_of(call), &holder.byte_sum);
    if (saved != result::kOk) {
        holder.problem = "cannot write " + file_of(call);
        return saved;
    }
    // Set before the read-back, so the sum of what was written stands even if reading it again
    // fails.
    call.engine.context().checksum = holder.byte_sum;
    // A device or a FIFO gives back nothing of what was written to it: the stream held stays the one
    // written. Otherwise the stream held is the one read back from the file.
    std::error_code ec;
    // With `ec` a failed query yields false instead of throwing, and then counts as a target that
    // cannot be read back.
    if (!std::filesystem::is_regular_file(file_of(call), ec)) return result::kOk;
    return load(holder, call);
}

EngineResult play(const std::shared_ptr<StreamHolder>& holder, OperationCall& call, bool verify_only) {
    const TurboStream* stream = holder->stream();
    holder->failing_step = -1;
    holder->stopped_at_step = -1;
    if (stream == nullptr) {
        holder->problem = "no stream is held";
        return result::kStreamFileMissing;
    }
    ChainDriver& d = call.chain;
    d.context.jtag_flag = stream->summary.jtag ? 1 : 0;
    // `h` and `stream` point into the holder, so the progress and stop callbacks must not discard
    // or replace the stream during a play.
    const StreamSummary& h = stream->summary;
    const StopCheck stop = [holder] { return stop_requested() || (holder->stop_check && holder->stop_check()); };
    // A verify takes the same steps; only the pulses differ, passed as 0 just as in a stream that
    // programs nothing.
    const PlayOutcome outcome = play_stream(d, *stream, verify_only ? 0 : h.erase_pulse_ms,
                                            verify_only ? 0 : h.program_pulse_ms, holder->progress, stop);
    if (outcome.result == result::kOk) return result::kOk;
    holder->failing_step = outcome.failing_step;
    if (outcome.result == result::kInterrupted) {
        holder->stopped_at_step = outcome.failing_step;
        return result::kInterrupted;
    }
    // A board that lost its power mid-play fails every comparison: that is no chip's fault.
    Signals s = d.signals();
    // Tested after the interruption, which needs no explanation, but ahead of every other failure,
    // so lost power replaces those results too.
    if (!check_power(s)) return result::kNoPower;
    if (outcome.result != result::kVerifyFailed) return outcome.result;
    call.last_chip_index = h.last_chip_index;
    // Here the answer per chip comes from the list alone, without driving the chain again; the
    // list is copied because `outcome` ends with this call.
    if (!outcome.uncompared.empty()) {
        holder->problem = "the stream compared no bit of some chip it programs or verifies";
        call.chip_result = [chips = outcome.uncompared](int chip) {
            return std::find(chips.begin(), chips.end(), chip) != chips.end() ? result::kVerifyFailed : result::kOk;
        };
        return result::kVerifyFailed;
    }
    // The search is left to whoever calls `chip_result`, after this function has returned: the
    // holder and step are captured by value, while the chain driver is a reference and must
    // outlive the callback. The stream is looked up anew for each chip, since it may have been
    // discarded meanwhile.
    call.chip_result = [holder, &d, stop, step = outcome.failing_step](int chip) {
        if (stop()) return result::kInterrupted;
        const TurboStream* held = holder->stream();
        return held == nullptr ? result::kOk : find_failing_chip(d, *held, step, chip);
    };
    return result::kVerifyFailed;
}

}  // namespace

// Each handler owns a share of the holder. `play` receives the pointer itself, as the callbacks it
// leaves behind need their own share; the others finish with the holder before they return.
std::shared_ptr<StreamHolder> install_stream_operations(Engine& engine) {
    auto holder = std::make_shared<StreamHolder>();
    engine.install_operation(EngineOp::stream_build, [holder](OperationCall& call) { return build(*holder, call); });
    engine.install_operation(EngineOp::stream_run, [holder](OperationCall& call) { return play(holder, call, false); });
    engine.install_operation(EngineOp::stream_discard, [holder](OperationCall&) {
        holder->discard();
        return result::kOk;
    });
    engine.install_operation(EngineOp::stream_save, [holder](OperationCall& call) { return save(*holder, call); });
    engine.install_operation(EngineOp::stream_load, [holder](OperationCall& call) { return load(*holder, call); });
    engine.install_operation(EngineOp::stream_verify,
                             [holder](OperationCall& call) { return play(holder, call, true); });
    return holder;
}

}  // namespace torvex::stream
