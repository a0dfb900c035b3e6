// Engine operations 13 to 18 built from the stream library: build (13), run (14), discard (15), save and
// read back (16), load (17) and verify (18). The stream the engine holds between calls lives in the
// StreamHolder the installation returns; what a person is shown is left to the caller.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "stream/build_stream.h"
#include "stream/play_hooks.h"
#include "stream/turbo_stream.h"

namespace torvex::stream {

class StreamHolder {
public:
    // The stream held, or nullptr.
    const TurboStream* stream() const { return stream_ ? &*stream_ : nullptr; }
    void discard() { stream_.reset(); }
    void hold(TurboStream stream) { stream_ = std::move(stream); }

    BuildOptions build_options;  // used by operation 13
    StepProgress progress;       // told the step before each step of a play
    // Asked, beside the stop request of a signal (engine/stop_request.h), before each group of a play and
    // before each chip of the failing-chip search; true ends the work there with -34.
    StopCheck stop_check;

    // What the last operation left beside its result.
    std::string problem;               // a refused file or row, in words (empty when the result says it all)
    int failing_step = -1;             // operations 14 and 18: where the play stopped after a failure
    int stopped_at_step = -1;          // operations 14 and 18: the group a stop ended the play before
    std::optional<ChainValues> chain;  // operation 13: the chain-wide values of the build
    std::uint32_t byte_sum = 0;        // operation 16: the byte sum of the file written

private:
    std::optional<TurboStream> stream_;
};

// Installs the handlers of operations 13 to 18 into `engine`; the holder stays valid as long as anyone
// holds it (the engine's handlers do).
std::shared_ptr<StreamHolder> install_stream_operations(Engine& engine);

}  // namespace torvex::stream
