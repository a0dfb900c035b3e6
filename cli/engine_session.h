// One command's use of the engine: the port backend the global options choose (a simulated board is
// announced as such), an Engine on it with its messages on the console and the trace file if asked for,
// and the end of the run (the board saved back, the trace file put in place).
#pragma once

#include <expected>
#include <memory>
#include <optional>

#include "cli/cli_command.h"
#include "cli/console_messages.h"
#include "engine/engine.h"
#include "files/replace_file.h"
#include "port/port_factory.h"

namespace torvex::cli {

class EngineSession {
public:
    // Opens the port and the trace file. On failure a message is written to context.err and the exit
    // status to return is given.
    static std::expected<std::unique_ptr<EngineSession>, int> open(CliContext& context);
    ~EngineSession();

    Engine& engine() { return *engine_; }
    PortBackend& backend() { return *backend_; }

    // Saves the simulated board and completes the trace file. `status` is the command's exit status;
    // the result is it, or kExitFailed when the board or the trace could not be written.
    int finish(int status);

private:
    EngineSession(CliContext& context, std::unique_ptr<PortBackend> backend);

    CliContext& context_;
    std::unique_ptr<PortBackend> backend_;
    ConsoleMessages messages_;
    std::unique_ptr<Engine> engine_;
    std::optional<files::FileReplacement> trace_;  // put in place by finish()
    bool finished_ = false;
};

}  // namespace torvex::cli
