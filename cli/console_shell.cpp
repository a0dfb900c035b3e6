// The shell session of a chain command on a console, and the checks a command line makes before it runs.
#include <unistd.h>

#include <iostream>
#include <istream>
#include <ostream>
#include <spanstream>

#include "cli/console_ui.h"
#include "cli/failure_notes.h"
#include "cli/file_plan.h"
#include "cli/json_output.h"
#include "engine/device/device_operations.h"
#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/startup.h"
#include "shell/model/dld_file.h"
#include "text/quoted_text.h"

namespace torvex::cli {

namespace {

// Every device name: the operation tokens are checked before the device list is read.
const shell::DeviceList kAnyDevice(std::vector<std::string>(shell::kKnownDeviceNames.begin(),
                                                            shell::kKnownDeviceNames.end()));

}  // namespace

std::unique_ptr<ConsoleShell> ConsoleShell::open(CliContext& context, int& status) {
    std::unique_ptr<ConsoleShell> shell(new ConsoleShell());
    const OutputMode mode(context);
    {
        // The device list comes first: without it nothing starts.
        ConsoleUi early(mode, nullptr, std::nullopt, {});
        shell->devices_ = shell::load_device_list(early, shell::device_list_path());
        if (!shell->devices_) {
            status = kExitFailed;
            return nullptr;
        }
    }
    auto engine_session = EngineSession::open(context);
    if (!engine_session) {
        status = engine_session.error();
        return nullptr;
    }
    shell->engine_session_ = std::move(*engine_session);
    Engine& engine = shell->engine_session_->engine();
    shell->operations_ = install_device_operations(engine);
    shell->stream_ = stream::install_stream_operations(engine);
    const bool terminal_in = isatty(STDIN_FILENO) != 0;
    shell->ui_ = std::make_unique<ConsoleUi>(mode, terminal_in ? &std::cin : nullptr, context.options.answer,
                                             progress_options(mode, &shell->engine_session_->clock()));
    shell->session_ = std::make_unique<shell::ShellSession>(*shell->devices_, engine, *shell->ui_);
    // The causes torvex-cli can name, under the texts of Check and Run. A whole-chain result is shown again
    // at the end of an unsuccessful run, when the board has been released: its note is not worked out twice.
    // Each result is kept for the report: a result shown while a row is worked on is that row's.
    ConsoleShell* kept = shell.get();
    shell->session_->result_note = [&engine, kept, last = std::pair<EngineResult, std::string>{0, ""}](
                                       EngineResult code, int row) mutable {
        kept->keep_result(code, row);
        if (row == 0 && code == last.first) return last.second;
        std::string note = failure_note(engine, code, {.position = row, .during_operation = row > 0});
        if (row == 0) last = {code, note};
        return note;
    };
    shell::start_session(*shell->session_);
    return shell;
}

void ConsoleShell::keep_result(EngineResult code, int row) {
    if (row == 0) row = ui_->current_step().value_or(0);
    if (row > 0)
        shown_.rows[row] = code;
    else
        shown_.chain = code;
}

void ConsoleShell::keep_play(EngineResult code) {
    const EngineContext& c = engine_session_->engine().context();
    shown_.chain = code;
    shown_.failing_chips = c.failing_chips;
    shown_.more_failing_chips = c.more_failing_chips;
}

SetupReport ConsoleShell::report(std::string command, std::string file) const {
    return setup_report(std::move(command), std::move(file), session_ ? &session_->setup() : nullptr, shown_,
                        engine_session_->simulated());
}

bool ConsoleShell::open_setup(const std::string& path) {
    ui_->queue_file_name(path);
    shell::file_open(*session_);
    return session_->setup().exists && session_->setup().file_name == path;
}

int ConsoleShell::finish(int status) {
    // A command line has no one to keep a setup for: what was to be saved has been saved by then.
    session_->close_grid();
    shell::shut_down(*session_);
    session_.reset();
    return engine_session_->finish(status);
}

const shell::DeviceList& every_known_device() {
    return kAnyDevice;
}

std::optional<int> refuse_invalid_operations(CliContext& context, const std::string& path) {
    const auto bytes = shell::read_setup_file(path);
    if (!bytes) {
        // Said once, with its reason (a file too long names the limit); nothing else is tried.
        context.err << "torvex-cli: " << bytes.error() << "\n";
        return kExitFailed;
    }
    std::ispanstream in(std::span(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    shell::ConfigurationSetup scratch(kAnyDevice);
    const shell::DldReadReport report = shell::read_dld_rows(in, path, scratch);
    for (const shell::DldInvalidOperation& bad : report.invalid_operations) {
        context.err << "torvex-cli: " << path << ":" << bad.line << ": ";
        if (bad.token.empty())
            context.err << "no operation given";
        else
            context.err << "the operation " << quoted_text(bad.token) << " is invalid";
        context.err << " (PV, V, C, RS, E or NOP); nothing was run\n";
    }
    if (!report.invalid_operations.empty()) return kExitUsage;
    return std::nullopt;
}

int run_on_setup_file(CliContext& context, const std::string& setup_file, std::string_view name,
                      bool (*command)(shell::ShellSession&)) {
    // A row whose operation the file does not name would run Program & Verify in its place: refused here,
    // before the board is touched. (The desktop grid shows the substitution before anything runs.)
    if (const auto refused = refuse_invalid_operations(context, setup_file)) return *refused;
    const SetupUse use = name == "run" ? SetupUse::run : SetupUse::check;
    if (const auto stop = check_file_plan(context, FilePlan().board(context).device_list().setup(setup_file, use)))
        return *stop;
    int status = kExitOk;
    auto shell = ConsoleShell::open(context, status);
    if (!shell) return end_setup_command(context, nullptr, status, {std::string(name), setup_file});
    if (name == "run") shell->changes_devices();
    if (!shell->open_setup(setup_file))
        return end_setup_command(context, shell.get(), kExitFailed, {std::string(name), setup_file});
    bool ok = command(shell->session());
    if (ok && shell->session().log_failed()) {
        // The work was done, but the record of it is not there: not a success.
        context.err << "torvex-cli: the log " << shell::kLogFileName << " could not be written\n";
        ok = false;
    }
    std::string note;
    if (shell->session().setup().modified)
        note = "note: a row's file name was changed; " + setup_file + " is left as it was\n";
    return end_setup_command(context, shell.get(), ok ? kExitOk : kExitFailed, {std::string(name), setup_file, note});
}

int end_setup_command(CliContext& context, ConsoleShell* shell, int status, const SetupCommandEnd& end,
                      const SetupEndHooks& hooks) {
    const OutputMode mode(context);
    SetupReport report =
        shell ? shell->report(end.command, end.file) : setup_report(end.command, end.file, nullptr, {}, false);
    if (!mode.json()) {
        if (!report.rows.empty()) print_row_table(mode.results(), report);
        mode.results() << end.note;
        // --quiet dropped the engine's texts: the failures are said again as errors.
        if (mode.quiet()) print_failures(mode.errors(), report);
    }
    if (shell) status = shell->finish(status);
    if (hooks.finished) status = hooks.finished(status, report);
    if (mode.json()) {
        nlohmann::json document = setup_document(report, status == kExitOk);
        if (hooks.document) hooks.document(document);
        write_json(mode, document);
    }
    return status;
}

}  // namespace torvex::cli
