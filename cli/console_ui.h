// The shell's commands on a console: messages on standard output (line ends as a terminal shows them),
// message boxes as text, questions asked on a terminal or answered by --yes / --no (without either, off
// a terminal, the safe choice is taken and said), one rewritten progress line while output is a terminal
// ("row 2 of 4: zanKMR4210 program, array row 37 of 96"), save dialogs that confirm overwriting asking
// before they give the name of a file that exists; and the shell session a command runs in (device list beside the program, engine, setup).
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "cli/cli_command.h"
#include "cli/engine_session.h"
#include "shell/commands/shell_session.h"
#include "shell/commands/user_interface.h"
#include "shell/model/device_list.h"
#include "stream/stream_operations.h"

namespace torvex::cli {

class ConsoleUi final : public shell::UserInterface {
public:
    // `terminal_in`: where a person answers questions (nullptr: nobody can). `answer`: --yes / --no.
    ConsoleUi(std::ostream& out, std::ostream& err, std::istream* terminal_in, std::optional<bool> answer,
              bool show_progress);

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

    // The name the next open dialog gives (the command line's own argument).
    void queue_file_name(std::string name) { queued_name_ = std::move(name); }
    // The name the next save dialog gives (an output the command line named).
    void queue_save_name(std::string name) { queued_save_name_ = std::move(name); }

private:
    // One part of the progress line: `what` and the 0-based step being worked on.
    struct ProgressPart {
        bool active = false;
        std::string what;
        int done = 0;
        int total = 0;
    };
    static void set_part(ProgressPart& part, int done, int total);
    void draw_progress();
    void clear_progress();
    std::optional<std::string> ask_line(std::string_view prompt);

    std::ostream& out_;
    std::ostream& err_;
    std::istream* in_;
    std::optional<bool> answer_;
    bool show_progress_;
    bool progress_shown_ = false;
    ProgressPart step_;   // progress(): the rows of a setup
    ProgressPart array_;  // array_progress(): the rows of one device's array
    std::optional<std::string> queued_name_;
    std::optional<std::string> queued_save_name_;
};

// Prints the setup's rows with their final statuses.
void print_row_table(std::ostream& out, const shell::ConfigurationSetup& setup);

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
    // Ends the engine session (the simulated board saved back); the exit status of the command.
    int finish(int status);

private:
    ConsoleShell() = default;

    std::unique_ptr<EngineSession> engine_session_;
    std::shared_ptr<const void> operations_;
    std::shared_ptr<stream::StreamHolder> stream_;
    std::optional<shell::DeviceList> devices_;
    std::unique_ptr<ConsoleUi> ui_;
    std::unique_ptr<shell::ShellSession> session_;
};

// Asks before an existing output file is replaced, as the save dialogs do (the question on a terminal,
// --yes, --no; without a terminal the file is kept): true when nothing stands at `path` or the answer is
// Yes. A refusal is said on standard output.
bool may_replace(CliContext& context, const std::string& path, std::string_view title);

// Writes FILE:LINE and the token of every row of the setup file whose operation is not recognised, to
// context.err; the exit status when there is any (2) or the file cannot be read (1, and why), so that the
// command must not run; nullopt when it may.
std::optional<int> refuse_invalid_operations(CliContext& context, const std::string& path);

// check and run: `args` is one setup file; it is opened as File Open does, `command` runs on it, the rows
// are printed; exit status 0 exactly when the command's outcome is successful.
int run_on_setup_file(CliContext& context, std::span<const std::string> args, std::string_view name,
                      bool (*command)(shell::ShellSession&));

int run_scan_board(CliContext& context, std::span<const std::string> args);
int run_check(CliContext& context, std::span<const std::string> args);
int run_run(CliContext& context, std::span<const std::string> args);
int run_sdn(CliContext& context, std::span<const std::string> args);
int run_stream(CliContext& context, std::span<const std::string> args);
int run_setup(CliContext& context, std::span<const std::string> args);

}  // namespace torvex::cli
