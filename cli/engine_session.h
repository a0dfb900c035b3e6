// One command's use of the engine: the connection the global options choose (a simulated board is
// announced as such), its engine with the messages on the console, and the end of the run (the board
// saved back, the trace file put in place).
#pragma once

#include <expected>
#include <memory>

#include "cli/cli_command.h"
#include "cli/console_messages.h"
#include "connect/connection.h"
#include "engine/engine.h"

namespace torvex::cli {

class EngineSession {
public:
    // Opens the connection. On failure a message is written to context.err and the exit status to return
    // is given.
    static std::expected<std::unique_ptr<EngineSession>, int> open(CliContext& context);
    ~EngineSession();

    Engine& engine() { return connection_->engine(); }
    Clock& clock() { return connection_->clock(); }
    // The board is a simulated one (a board file or the demo board), not hardware.
    bool simulated() const { return connection_->simulated(); }

    // The command programs or erases devices: on the demo board (no --port, no TORVEX_PORT) finish() ends
    // the output with the outcome and "(simulated board)", so a log cannot pass for hardware.
    void changes_devices() { changes_devices_ = true; }

    // Saves the simulated board and completes the trace file. `status` is the command's exit status;
    // the result is it, or kExitFailed when the cable failed on the way (its problem is said) or the
    // board or the trace could not be written. The closing
    // "(simulated board)" line goes with the text results (standard error beside a JSON document).
    int finish(int status);

private:
    EngineSession(CliContext& context, std::unique_ptr<connect::Connection> connection);

    CliContext& context_;
    std::unique_ptr<connect::Connection> connection_;
    ConsoleMessages messages_;
    bool finished_ = false;
    bool changes_devices_ = false;
};

}  // namespace torvex::cli
