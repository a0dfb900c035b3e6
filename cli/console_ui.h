// The shell's commands on a console: messages (line ends as a terminal shows them), message boxes as
// text, questions asked on a terminal or answered by --yes / --no (without either, off a terminal, the
// safe choice is taken and said), save dialogs that confirm overwriting asking before they give the name
// of a file that exists, the progress line (cli/progress_line.h); and the shell session a command runs in
// (device list beside the program, engine, setup).
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "cli/cli_command.h"
#include "cli/engine_session.h"
#include "cli/output_mode.h"
#include "cli/progress_line.h"
#include "cli/setup_report.h"
#include "shell/commands/shell_session.h"
#include "shell/commands/user_interface.h"
#include "shell/model/device_list.h"
#include "stream/stream_operations.h"

namespace torvex::cli {

// The question before an existing file is replaced.
std::string replace_question(const std::string& path);

class ConsoleUi final : public shell::UserInterface {
public:
    // `terminal_in`: where a person answers questions (nullptr: nobody can). `answer`: --yes / --no.
    // `show_progress`: the rewritten progress line on `out`.
    ConsoleUi(std::ostream& out, std::ostream& err, std::istream* terminal_in, std::optional<bool> answer,
              bool show_progress);
    // The streams of `mode`: messages, questions and the progress line where it says.
    ConsoleUi(const OutputMode& mode, std::istream* terminal_in, std::optional<bool> answer, ProgressOptions progress);

    void show_message(std::string_view text) override;
    shell::BoxAnswer message_box(std::string_view text, std::string_view title, shell::BoxIcon icon,
                                 shell::BoxButtons buttons) override;
    std::optional<std::string> open_file_dialog(const shell::FileDialogSpec& spec) override;
    std::optional<std::string> save_file_dialog(const shell::FileDialogSpec& spec) override;
    std::optional<int> ask_device_count() override { return std::nullopt; }
    void grid_opened(std::string_view) override {}
    void grid_title(std::string_view) override {}
    void grid_closed() override {}
    void row_changed(int) override {}
    void status_changed(int) override {}
    void wait_cursor(bool) override {}
    void progress(std::string_view what, int done, int total) override;
    void array_progress(std::string_view device, std::string_view work, int done, int total) override;
    void progress_in_step(int step_done, int steps, std::string_view what, int done, int total) override;
    void array_walk(const ArrayProgress& report) override;

    // The name the next open dialog gives (the command line's own argument).
    void queue_file_name(std::string name) { queued_name_ = std::move(name); }
    // The name the next save dialog gives (an output the command line named).
    void queue_save_name(std::string name) { queued_save_name_ = std::move(name); }
    // The step progress() stands at, 1-based (the row of a setup being worked on).
    std::optional<int> current_step() const { return progress_.current_step(); }

private:
    std::optional<std::string> ask_line(std::string_view prompt);

    std::ostream& out_;        // messages
    std::ostream& questions_;  // message boxes and questions
    std::ostream& err_;
    std::istream* in_;
    std::optional<bool> answer_;
    ProgressLine progress_;
    std::optional<std::string> queued_name_;
    std::optional<std::string> queued_save_name_;
};

// What a chain command runs in: the engine session on the chosen port with the device operations, the
// device list read from beside the program, the console interface and the shell session over them.
class ConsoleShell {
public:
    // nullptr when the port or the device list cannot be had (said on the console); `status` then
    // holds the exit status to return.
    static std::unique_ptr<ConsoleShell> open(CliContext& context, int& status);

    shell::ShellSession& session() { return *session_; }
    ConsoleUi& ui() { return *ui_; }
    // The engine's stream operations (13 to 18).
    const std::shared_ptr<stream::StreamHolder>& stream_holder() const { return stream_; }
    // Opens a setup file as File Open does (its messages and boxes shown); false when it cannot be read.
    bool open_setup(const std::string& path);
    // See EngineSession::changes_devices.
    void changes_devices() { engine_session_->changes_devices(); }
    bool simulated() const { return engine_session_->simulated(); }
    // The board's clock (virtual time on a simulated board).
    Clock& clock() { return engine_session_->clock(); }
    // Ends the engine session (the simulated board saved back); the exit status of the command.
    int finish(int status);
    // The setup's rows as they stand, with the results the engine showed for them.
    SetupReport report(std::string command, std::string file) const;
    // A stream play's result, and the chips the engine named, as the result of the whole chain.
    void keep_play(EngineResult code);

private:
    ConsoleShell() = default;
    void keep_result(EngineResult code, int row);

    ShownResults shown_;

    std::unique_ptr<EngineSession> engine_session_;
    std::shared_ptr<const void> operations_;
    std::shared_ptr<stream::StreamHolder> stream_;
    std::optional<shell::DeviceList> devices_;
    std::unique_ptr<ConsoleUi> ui_;
    std::unique_ptr<shell::ShellSession> session_;
};

// Every device name the tool set knows, for reading a setup before (or without) the installation's list.
const shell::DeviceList& every_known_device();

// Writes FILE:LINE and the token of every row of the setup file whose operation is not recognised, to
// context.err; the exit status when there is any (2) or the file cannot be read (1, and why, once), so that
// the command must not run; nullopt when it may.
std::optional<int> refuse_invalid_operations(CliContext& context, const std::string& path);

// check and run: the setup file is opened as File Open does, `command` runs on it, the rows are printed;
// exit status 0 exactly when the command's outcome is successful.
int run_on_setup_file(CliContext& context, const std::string& setup_file, std::string_view name,
                      bool (*command)(shell::ShellSession&));

// What a command adds at its end: `finished` once the session has ended (the board saved), with the
// status and the report, giving the status (the production record is written there); `document` adds its
// keys to the JSON document.
struct SetupEndHooks {
    std::function<int(int status, const SetupReport& report)> finished = {};
    std::function<void(nlohmann::json& document)> document = {};
};

struct SetupCommandEnd {
    std::string command;    // as the document names it: "check", "stream run", ...
    std::string file;       // the setup or stream file given
    std::string note = {};  // a line said after the row table
};

// The end of a command over a setup's rows: the row table and `end.note` before the session ends (the
// simulated board saved), or the document after it, with the final status. `shell` is nullptr when the
// session could not be opened (`status` says why). Returns the exit status.
int end_setup_command(CliContext& context, ConsoleShell* shell, int status, const SetupCommandEnd& end,
                      const SetupEndHooks& hooks = {});

int run_scan_board(CliContext& context, const CommandArgs& args);
int run_check(CliContext& context, const CommandArgs& args);
int run_sdn_encode(CliContext& context, const CommandArgs& args);
int run_sdn_decode(CliContext& context, const CommandArgs& args);
int run_stream_build(CliContext& context, const CommandArgs& args);
int run_stream_run(CliContext& context, const CommandArgs& args);
int run_stream_verify(CliContext& context, const CommandArgs& args);
int run_stream_info(CliContext& context, const CommandArgs& args);
int run_setup_show(CliContext& context, const CommandArgs& args);
int run_setup_set(CliContext& context, const CommandArgs& args);

}  // namespace torvex::cli
