// A request that the work in progress stop at the next row: made by a signal handler (SIGINT, SIGTERM)
// or another thread, honoured by the engine's row reports (between array rows) and by the commands that
// walk a setup (between its rows). The work then ends as after a failure: the board released, every file
// finished or left as it was.
#pragma once

#include "engine/progress_sink.h"

namespace torvex {

// Safe to call from a signal handler.
void request_stop() noexcept;
bool stop_requested() noexcept;
// Called as a command starts, so that an old request does not stop it.
void clear_stop_request() noexcept;

// Thrown by a row report when a stop was requested; the operation then returns result::kInterrupted.
struct OperationInterrupted {
    ArrayProgress where;  // the last row report before the stop
};

}  // namespace torvex
