// Opening and closing the engine for a command.
#include "cli/engine_session.h"

#include <ostream>

namespace torvex::cli {

EngineSession::EngineSession(CliContext& context, std::unique_ptr<PortBackend> backend)
    : context_(context), backend_(std::move(backend)), messages_(context.out) {
    engine_ = std::make_unique<Engine>(backend_->port(), backend_->clock());
    engine_->set_message_sink(&messages_);
}

EngineSession::~EngineSession() {
    if (!finished_) finish(kExitOk);
}

std::expected<std::unique_ptr<EngineSession>, int> EngineSession::open(CliContext& context) {
    const char* environment = context.port_environment ? context.port_environment->c_str() : nullptr;
    auto choice = resolve_port_choice(context.options.port, environment, demo_board_candidates(context.executable));
    if (!choice) {
        context.err << "torvex-cli: " << choice.error() << "\n";
        return std::unexpected(context.options.port || environment ? kExitUsage : kExitFailed);
    }
    std::ostream& err = context.err;
    auto backend = open_port(*choice, [&err](const std::string& problem) { err << "torvex-cli: " << problem << "\n"; });
    if (!backend) {
        context.err << "torvex-cli: " << backend.error() << "\n";
        return std::unexpected(kExitFailed);
    }
    if ((*backend)->simulated())
        context.err << "torvex-cli: using a simulated board (" << choice->argument
                    << (choice->save_back ? "" : ", the built-in demo board, not saved") << "), not real hardware\n";

    std::unique_ptr<EngineSession> session(new EngineSession(context, std::move(*backend)));
    if (context.options.trace_file) {
        // Written beside its place and renamed at the end, so an older trace is never half overwritten.
        auto trace = files::FileReplacement::begin(*context.options.trace_file);
        if (!trace) {
            context.err << "torvex-cli: cannot create the trace file: " << trace.error() << "\n";
            session->finished_ = true;
            return std::unexpected(kExitFailed);
        }
        session->trace_.emplace(std::move(*trace));
        session->engine_->set_trace_stream(&session->trace_->out());
    }
    return session;
}

int EngineSession::finish(int status) {
    if (finished_) return status;
    finished_ = true;
    int out = status;
    if (auto saved = backend_->finish(); !saved) {
        context_.err << "torvex-cli: the board could not be saved: " << saved.error() << "\n";
        out = kExitFailed;
    }
    if (trace_) {
        engine_->set_trace_stream(nullptr);
        if (auto written = trace_->commit(); !written) {
            context_.err << "torvex-cli: the trace file could not be written: " << written.error() << "\n";
            out = kExitFailed;
        }
        trace_.reset();
    }
    return out;
}

}  // namespace torvex::cli
