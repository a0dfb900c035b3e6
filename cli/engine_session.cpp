// Opening and closing the engine for a command.
#include "cli/engine_session.h"

#include <cstdio>
#include <filesystem>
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
        session->trace_path_ = *context.options.trace_file;
        session->trace_temporary_ = session->trace_path_ + ".tmp";
        session->trace_.open(session->trace_temporary_, std::ios::trunc);
        if (!session->trace_) {
            context.err << "torvex-cli: cannot create the trace file " << session->trace_temporary_ << "\n";
            session->finished_ = true;
            return std::unexpected(kExitFailed);
        }
        session->engine_->set_trace_stream(&session->trace_);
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
    if (!trace_path_.empty()) {
        engine_->set_trace_stream(nullptr);
        trace_.flush();
        const bool written = static_cast<bool>(trace_);
        trace_.close();
        std::error_code ec;
        if (written) std::filesystem::rename(trace_temporary_, trace_path_, ec);
        if (!written || ec) {
            context_.err << "torvex-cli: the trace file " << trace_path_ << " could not be written\n";
            std::filesystem::remove(trace_temporary_, ec);
            out = kExitFailed;
        }
    }
    return out;
}

}  // namespace torvex::cli
