// The console UserInterface and the shell session of a chain command.
#include "cli/console_ui.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <istream>
#include <ostream>
#include <spanstream>

#include "cli/failure_notes.h"
#include "engine/device/device_operations.h"
#include "port/quoted_text.h"
#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/startup.h"
#include "shell/model/dld_file.h"

namespace torvex::cli {

namespace {

// A text as a terminal shows it: CR LF and lone CR become line ends as the text's own LF gives them.
void put_text(std::ostream& out, std::string_view text) {
    for (char c : text)
        if (c != '\r') out.put(c);
}

std::string_view answer_word(shell::BoxAnswer a) {
    switch (a) {
        case shell::BoxAnswer::yes: return "Yes";
        case shell::BoxAnswer::no: return "No";
        case shell::BoxAnswer::cancel: return "Cancel";
        case shell::BoxAnswer::ok: return "OK";
    }
    return "";
}

// What is taken when nobody can answer: never overwrite, never drop a setup, never go on.
shell::BoxAnswer safe_answer(shell::BoxButtons buttons) {
    return buttons == shell::BoxButtons::yes_no_cancel ? shell::BoxAnswer::cancel : shell::BoxAnswer::no;
}

// The question before an existing file is replaced.
std::string replace_question(const std::string& path) {
    return path + " already exists.\r\nDo you want to replace it?";
}

// Every device name: the operation tokens are checked before the device list is read.
const shell::DeviceList kAnyDevice(std::vector<std::string>(shell::kKnownDeviceNames.begin(),
                                                            shell::kKnownDeviceNames.end()));

}  // namespace

ConsoleUi::ConsoleUi(std::ostream& out, std::ostream& err, std::istream* terminal_in, std::optional<bool> answer,
                     bool show_progress)
    : out_(out), err_(err), in_(terminal_in), answer_(answer), show_progress_(show_progress) {}

void ConsoleUi::clear_progress() {
    if (!progress_shown_) return;
    out_ << "\r\033[K";
    progress_shown_ = false;
}

void ConsoleUi::show_message(std::string_view text) {
    clear_progress();
    put_text(out_, text);
    out_.flush();
}

std::optional<std::string> ConsoleUi::ask_line(std::string_view prompt) {
    if (in_ == nullptr) return std::nullopt;
    clear_progress();
    out_ << prompt;
    out_.flush();
    std::string line;
    if (!std::getline(*in_, line)) return std::nullopt;
    return line;
}

shell::BoxAnswer ConsoleUi::message_box(std::string_view text, std::string_view title, shell::BoxIcon,
                                        shell::BoxButtons buttons) {
    clear_progress();
    out_ << "[" << title << "] ";
    put_text(out_, text);
    out_ << "\n";
    if (buttons == shell::BoxButtons::ok) return shell::BoxAnswer::ok;
    shell::BoxAnswer chosen;
    if (answer_) {
        chosen = *answer_ ? shell::BoxAnswer::yes : shell::BoxAnswer::no;
        out_ << "  answered " << answer_word(chosen) << " (" << (*answer_ ? "--yes" : "--no") << ")\n";
        return chosen;
    }
    const bool with_cancel = buttons == shell::BoxButtons::yes_no_cancel;
    const std::string prompt = with_cancel ? "  Yes, No or Cancel? [y/n/c] " : "  Yes or No? [y/n] ";
    while (true) {
        const std::optional<std::string> line = ask_line(prompt);
        if (!line) break;
        const char c = line->empty() ? '\0' : static_cast<char>((*line)[0] | 0x20);
        if (c == 'y') return shell::BoxAnswer::yes;
        if (c == 'n') return shell::BoxAnswer::no;
        if (c == 'c' && with_cancel) return shell::BoxAnswer::cancel;
    }
    chosen = safe_answer(buttons);
    out_ << "  no one to answer (not a terminal, no --yes or --no): " << answer_word(chosen) << "\n";
    return chosen;
}

std::optional<std::string> ConsoleUi::open_file_dialog(const shell::FileDialogSpec& spec) {
    if (queued_name_) {
        std::optional<std::string> name = std::move(queued_name_);
        queued_name_.reset();
        return name;
    }
    const auto line = ask_line(std::string(spec.title) + ": file name (empty to cancel): ");
    if (!line || line->empty()) return std::nullopt;
    return line;
}

std::optional<std::string> ConsoleUi::save_file_dialog(const shell::FileDialogSpec& spec) {
    clear_progress();
    if (queued_save_name_) {
        std::optional<std::string> name = std::move(queued_save_name_);
        queued_save_name_.reset();
        return name;
    }
    if (in_ == nullptr || answer_) {
        out_ << "[" << spec.title << "] no file name given: cancelled\n";
        return std::nullopt;
    }
    const std::string prompt = "[" + std::string(spec.title) + "] file name (empty to cancel): ";
    while (true) {
        const auto line = ask_line(prompt);
        if (!line || line->empty()) return std::nullopt;
        if (!spec.confirm_overwrite || !shell::file_exists(*line)) return line;
        // As a save dialog does: a name that is taken is given only when replacing it is confirmed; No
        // (or nobody to answer) goes back to the name.
        if (message_box(replace_question(*line), spec.title, shell::BoxIcon::warning, shell::BoxButtons::yes_no) ==
            shell::BoxAnswer::yes)
            return line;
    }
}

void ConsoleUi::set_part(ProgressPart& part, int done, int total) {
    part.active = done < total;
    part.done = done;
    part.total = total;
}

void ConsoleUi::progress(std::string_view what, int done, int total) {
    if (!show_progress_) return;
    step_.what.assign(what);
    set_part(step_, done, total);
    // A new step starts without the array report of the one before.
    array_.active = false;
    draw_progress();
}

void ConsoleUi::array_progress(std::string_view device, std::string_view work, int done, int total) {
    if (!show_progress_) return;
    array_.what.assign(device);
    array_.what += ' ';
    array_.what.append(work);
    set_part(array_, done, total);
    draw_progress();
}

void ConsoleUi::draw_progress() {
    if (!step_.active && !array_.active) {
        clear_progress();
        return;
    }
    out_ << "\r\033[K";
    if (step_.active) out_ << step_.what << " " << (step_.done + 1) << " of " << step_.total;
    if (step_.active && array_.active) out_ << ": ";
    if (array_.active) out_ << array_.what << ", array row " << (array_.done + 1) << " of " << array_.total;
    out_.flush();
    progress_shown_ = true;
}

void print_row_table(std::ostream& out, const shell::ConfigurationSetup& setup) {
    out << "\nrow  device  operation         status  file\n";
    for (const shell::ConfigRow& row : setup.rows()) {
        char line[64];
        const std::string device(setup.device_name_of(row));
        const std::string operation(shell::grid_text(row.operation));
        std::snprintf(line, sizeof line, "%3d  %-6s  %-16s  %-6s  ", row.index, device.c_str(), operation.c_str(),
                      row.status.c_str());
        out << line << row.file << "\n";
    }
}

std::unique_ptr<ConsoleShell> ConsoleShell::open(CliContext& context, int& status) {
    std::unique_ptr<ConsoleShell> shell(new ConsoleShell());
    {
        // The device list comes first: without it nothing starts.
        ConsoleUi early(context.out, context.err, nullptr, std::nullopt, false);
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
    shell->ui_ = std::make_unique<ConsoleUi>(context.out, context.err, terminal_in ? &std::cin : nullptr,
                                             context.options.answer, context.out_is_terminal);
    shell->session_ = std::make_unique<shell::ShellSession>(*shell->devices_, engine, *shell->ui_);
    // The causes torvex-cli can name, under the texts of Check and Run. A whole-chain result is shown again
    // at the end of an unsuccessful run, when the board has been released: its note is not worked out twice.
    shell->session_->result_note = [&engine, last = std::pair<EngineResult, std::string>{0, ""}](EngineResult code,
                                                                                                 int row) mutable {
        if (row == 0 && code == last.first) return last.second;
        std::string note = failure_note(engine, code, {.position = row, .during_operation = row > 0});
        if (row == 0) last = {code, note};
        return note;
    };
    shell::start_session(*shell->session_);
    return shell;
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

bool may_replace(CliContext& context, const std::string& path, std::string_view title) {
    if (path == "-" || !shell::file_exists(path)) return true;
    const bool terminal_in = isatty(STDIN_FILENO) != 0;
    ConsoleUi ui(context.out, context.err, terminal_in ? &std::cin : nullptr, context.options.answer, false);
    if (ui.message_box(replace_question(path), title, shell::BoxIcon::warning, shell::BoxButtons::yes_no) ==
        shell::BoxAnswer::yes)
        return true;
    context.out << "not written: " << path << " is left as it was\n";
    return false;
}

std::optional<int> refuse_invalid_operations(CliContext& context, const std::string& path) {
    const auto bytes = shell::read_setup_file(path);
    if (!bytes) {
        // Said here with its reason (a file too long names the limit); File Open then says it as it does.
        context.err << "torvex-cli: " << bytes.error() << "\n";
        return std::nullopt;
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

int run_on_setup_file(CliContext& context, std::span<const std::string> args, std::string_view name,
                      bool (*command)(shell::ShellSession&)) {
    if (args.size() != 1) {
        context.err << "usage: torvex-cli " << name << " SETUP.dld\n";
        return kExitUsage;
    }
    // A row whose operation the file does not name would run Program & Verify in its place: refused here,
    // before the board is touched. (The desktop grid shows the substitution before anything runs.)
    if (const auto refused = refuse_invalid_operations(context, args[0])) return *refused;
    int status = kExitOk;
    auto shell = ConsoleShell::open(context, status);
    if (!shell) return status;
    if (name == "run") shell->changes_devices();
    if (!shell->open_setup(args[0])) return shell->finish(kExitFailed);
    bool ok = command(shell->session());
    print_row_table(context.out, shell->session().setup());
    if (ok && shell->session().log_failed()) {
        // The work was done, but the record of it is not there: not a success.
        context.err << "torvex-cli: the log " << shell::kLogFileName << " could not be written\n";
        ok = false;
    }
    if (shell->session().setup().modified)
        context.out << "note: a row's file name was changed; " << args[0] << " is left as it was\n";
    return shell->finish(ok ? kExitOk : kExitFailed);
}

}  // namespace torvex::cli
