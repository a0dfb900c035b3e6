// Opening and closing the engine for a command.
#include "cli/engine_session.h"

#include <ostream>

#include "cli/output_mode.h"
#include "connect/cable_files.h"

namespace torvex::cli {

// Ties one command to one engine connection. open() turns the global options into a session or an
// exit status, the command then works on the engine, and finish() ends the run once, letting late
// problems turn a good status into a failed one. The session owns the message sink the engine
// writes to, so the sink is attached for the session's life only.
EngineSession::EngineSession(CliContext& context, std::unique_ptr<connect::Connection> connection)
    : context_(context), connection_(std::move(connection)), messages_(OutputMode(context).messages()) {
    connection_->engine().set_message_sink(&messages_);
}

// finish() goes first, while the sink is still attached. The sink must be detached here because
// messages_ is declared after connection_ and so is destroyed before it. The status finish()
// returns is dropped, so a command that wants late failures in its exit status has to call
// finish() itself.
EngineSession::~EngineSession() {
    if (!finished_) finish(kExitOk);
    connection_->engine().set_message_sink(nullptr);
}

std::expected<std::unique_ptr<EngineSession>, int> EngineSession::open(CliContext& context) {
    std::ostream& err = context.err;
    auto connection = connect::Connection::open({
        .port = context.options.port,
        .environment = context.port_environment,
        .demo_boards = connect::demo_board_candidates(context.executable),
        .cable = context.options.cable,
        .cable_folders = connect::cable_folder_candidates(context.executable),
        .trace_file = context.options.trace_file,
        .diagnostics = [&err](const std::string& problem) { err << "torvex-cli: " << problem << "\n"
                                                                << std::flush; },
        .wait_for_board = context.options.wait_for_board,
    });
    if (!connection) {
        context.err << "torvex-cli: " << connection.error().text << "\n";
        // A malformed port spec is a usage error; the other connect errors give kExitFailed.
        return std::unexpected(connection.error().kind == connect::ConnectErrorKind::bad_port_spec ? kExitUsage
                                                                                                   : kExitFailed);
    }
    if (const std::string notice = (*connection)->notice(); !notice.empty())
        context.err << "torvex-cli: " << notice << "\n";
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<EngineSession>(new EngineSession(context, std::move(*connection)));
}

int EngineSession::finish(int status) {
    if (finished_) return status;
    finished_ = true;
    int out = status;
    // A cable that failed on the way (a network peer gone or lying) fails the command, whatever it read.
    if (const std::string cable = connection_->engine().cable_problem(); !cable.empty()) {
        context_.err << "torvex-cli: " << cable << "\n";
        out = kExitFailed;
    }
    // out already counts a cable problem, so the note also appears when the command itself passed
    // kExitOk.
    if (out != kExitOk)
        if (const std::string note = connection_->cable_note(); !note.empty())
            context_.err << "torvex-cli: " << note << "\n";
    for (const std::string& problem : connection_->finish()) {
        context_.err << "torvex-cli: " << problem << "\n";
        out = kExitFailed;
    }
    // Printed after the connection has finished, so a board or trace that could not be written
    // makes this line say "failed".
    if (changes_devices_ && !context_.options.port && !context_.port_environment)
        OutputMode(context_).results() << (out == kExitOk ? "done" : "failed") << " (simulated board)\n";
    return out;
}

}  // namespace torvex::cli
