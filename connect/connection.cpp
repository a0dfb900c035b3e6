// Opening a connection (choice, backend, engine, trace file) and ending its run.
#include "connect/connection.h"

#include <filesystem>

#include "connect/cable_files.h"
#include "connect/internal/backend.h"
#include "files/replace_file.h"
#include "port/ftdi_cable_file.h"

namespace torvex::connect {

namespace {

// Whether a port drives an FTDI adapter, whose pins a cable file gives. A new kind of port must say.
constexpr bool takes_cable_file(PortKind kind) {
    switch (kind) {
        case PortKind::sim:
        case PortKind::ppdev:
        case PortKind::direct:
        case PortKind::xvc:
        case PortKind::rbb: return false;
        case PortKind::ftdi:
        case PortKind::ftdi_sim: return true;
    }
    return false;
}

}  // namespace

// Turns the options into a port choice, a backend and an engine, and at the end of a run saves the
// board and then commits the trace. The engine is built on the backend's port and clock, so the
// order of these members matters: they are destroyed in reverse, and the backend outlives the
// engine.
struct Connection::Parts {
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Engine> engine;
    // Written beside its place and renamed at the end, so an older trace is never half overwritten.
    std::optional<files::FileReplacement> trace;
    bool finished = false;
};

// engine_ is read from parts_, not from the parameter, which is empty after the move. This needs
// parts_ declared before engine_ in the class.
Connection::Connection(std::unique_ptr<Parts> parts, PortChoice choice)
    : parts_(std::move(parts)), choice_(std::move(choice)), engine_(parts_->engine.get()) {}

// Destroying parts_ ends the trace before the engine, so the engine lets go of the stream first.
// After finish() this only repeats the detaching.
Connection::~Connection() {
    engine_->set_trace_stream(nullptr);
}

std::expected<std::unique_ptr<Connection>, ConnectError> Connection::open(const ConnectOptions& options) {
    auto choice = resolve_port_choice(options.port, options.environment, options.demo_boards);
    if (!choice) {
        const ConnectErrorKind kind = choice.error().kind == ChoiceErrorKind::bad_spec
                                          ? ConnectErrorKind::bad_port_spec
                                          : ConnectErrorKind::no_demo_board;
        return std::unexpected(ConnectError{kind, choice.error().text});
    }
    if (options.cable) {
        auto file = find_cable_file(*options.cable, options.cable_folders);
        if (!file) return std::unexpected(ConnectError{ConnectErrorKind::cable_file, file.error()});
        auto layout = read_cable_file(*file);
        if (!layout) return std::unexpected(ConnectError{ConnectErrorKind::cable_file, layout.error()});
        if (!takes_cable_file(choice->kind))
            return std::unexpected(ConnectError{
                ConnectErrorKind::cable_file,
                "--cable " + file->string() + ": a cable file gives an FTDI adapter's pins, for --port ftdi"});
        choice->cable = std::move(*layout);
    }
    auto parts = std::make_unique<Parts>();
    auto backend =
        open_backend(*choice, options.diagnostics,
                     options.wait_for_board ? files::FileLock::Wait::until_free : files::FileLock::Wait::not_at_all);
    if (!backend) return std::unexpected(ConnectError{ConnectErrorKind::backend, backend.error()});
    parts->backend = std::move(*backend);
    if (options.trace_file) {
        auto trace = files::FileReplacement::begin(*options.trace_file, files::Dash::standard_error);
        if (!trace)
            return std::unexpected(
                ConnectError{ConnectErrorKind::trace_file, "cannot create the trace file: " + trace.error()});
        parts->trace.emplace(std::move(*trace));
    }
    parts->engine = std::make_unique<Engine>(parts->backend->cable());
    if (parts->trace) parts->engine->set_trace_stream(&parts->trace->out());
    return std::unique_ptr<Connection>(new Connection(std::move(parts), std::move(*choice)));
}

Clock& Connection::clock() {
    return parts_->backend->clock();
}

bool Connection::simulated() const {
    return parts_->backend->simulated();
}

std::string Connection::description() const {
    return parts_->backend->description();
}

std::string Connection::notice() const {
    if (!simulated()) return {};
    const char* adapter = choice_.kind == PortKind::ftdi_sim ? "a simulated FT232H in front of " : "";
    return std::string("using ") + adapter + "a simulated board (" + choice_.argument +
           (choice_.save_back ? "" : ", the built-in demo board, not saved") + "), not real hardware";
}

std::string Connection::title_notice() const {
    if (!simulated()) return {};
    return std::string(choice_.kind == PortKind::ftdi_sim ? "simulated FT232H, " : "") + "simulated board (" +
           std::filesystem::path(choice_.argument).filename().string() + ")";
}

std::string Connection::cable_note() const {
    if (!takes_cable_file(choice_.kind)) return {};
    const std::string gap = chain_signal_gap(choice_.cable.value_or(FtdiLayout{}), false);
    return gap.empty() ? gap : "if this is an ISP chain: " + gap;
}

std::expected<void, std::string> Connection::save_back() {
    return parts_->backend->save_back();
}

std::vector<std::string> Connection::finish() {
    std::vector<std::string> problems;
    if (parts_->finished) return problems;
    // Set before the work, so a second call returns an empty list and retries nothing, even after
    // a failed save.
    parts_->finished = true;
    if (auto saved = save_back(); !saved) problems.push_back("the board could not be saved: " + saved.error());
    if (parts_->trace) {
        // Detached before the commit, so the engine adds nothing to a stream being put in place. A
        // failed save does not stop the trace from being committed.
        engine_->set_trace_stream(nullptr);
        if (auto written = parts_->trace->commit(); !written)
            problems.push_back("the trace file could not be written: " + written.error());
        parts_->trace.reset();
    }
    return problems;
}

}  // namespace torvex::connect
