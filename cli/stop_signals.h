// SIGINT and SIGTERM as an orderly stop: the first asks the work to stop at the next row
// (engine/stop_request.h) and the command then ends as after a failure, with every file finished and the
// board released and saved; a second SIGINT or SIGTERM ends the program at once with the same status,
// the temporary files of the outputs not yet finished removed (every output is written beside its place
// and renamed, so no file is left half-written and each keeps its old contents).
#pragma once

namespace torvex::cli {

// The exit status of a command that was stopped.
inline constexpr int kExitInterrupted = 130;

void install_stop_signals();

}  // namespace torvex::cli
