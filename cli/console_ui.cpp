// The console UserInterface.
#include "cli/console_ui.h"

#include <unistd.h>

#include <iostream>
#include <istream>
#include <ostream>

#include "engine/stop_request.h"
#include "files/read_file.h"
#include "shell/commands/chain_commands.h"

namespace torvex::cli {

namespace {

// A text as a terminal shows it: CR LF and lone CR become line ends as the text's own LF gives them.
void put_text(std::ostream& out, std::string_view text) {
    for (char c : text)
        if (c != '\r') out.put(c);
}

// Gives the word that message_box echoes after a choice nobody typed, so a log shows which answer
// was taken.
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

}  // namespace

// The text keeps its CR LF because message_box prints it through put_text, which drops the
// carriage return.
std::string replace_question(const std::string& path) {
    return path + " already exists.\r\nDo you want to replace it?";
}

// With this constructor messages, questions and the progress line share one stream, while the one
// taking an OutputMode lets the mode route them separately.
ConsoleUi::ConsoleUi(std::ostream& out, std::ostream& err, std::istream* terminal_in, std::optional<bool> answer,
                     bool show_progress)
    : out_(out),
      questions_(out),
      err_(err),
      in_(terminal_in),
      answer_(answer),
      progress_({.style = show_progress ? ProgressStyle::redrawn : ProgressStyle::none, .out = &out}) {}

ConsoleUi::ConsoleUi(const OutputMode& mode, std::istream* terminal_in, std::optional<bool> answer,
                     ProgressOptions progress)
    : out_(mode.messages()),
      questions_(mode.questions()),
      err_(mode.errors()),
      in_(terminal_in),
      answer_(answer),
      progress_(std::move(progress)) {}

// The redrawn progress line is cleared first, otherwise the message would be written onto the end
// of it.
void ConsoleUi::show_message(std::string_view text) {
    progress_.clear();
    put_text(out_, text);
    out_.flush();
}

std::optional<std::string> ConsoleUi::ask_line(std::string_view prompt) {
    if (in_ == nullptr) return std::nullopt;
    progress_.clear();
    questions_ << prompt;
    questions_.flush();
    // A signal while the person has not answered yet ends the wait (a read of the terminal would be
    // restarted and wait on): no answer, which keeps every file.
    if (in_ == &std::cin && std::cin.rdbuf()->in_avail() <= 0 && !files::wait_until_readable(STDIN_FILENO))
        return std::nullopt;
    std::string line;
    if (!std::getline(*in_, line)) return std::nullopt;
    return line;
}

shell::BoxAnswer ConsoleUi::message_box(std::string_view text, std::string_view title, shell::BoxIcon,
                                        shell::BoxButtons buttons) {
    progress_.clear();
    questions_ << "[" << title << "] ";
    put_text(questions_, text);
    questions_ << "\n";
    if (buttons == shell::BoxButtons::ok) return shell::BoxAnswer::ok;
    shell::BoxAnswer chosen;
    if (answer_) {
        chosen = *answer_ ? shell::BoxAnswer::yes : shell::BoxAnswer::no;
        questions_ << "  answered " << answer_word(chosen) << " (" << (*answer_ ? "--yes" : "--no") << ")\n";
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
    if (torvex::stop_requested())
        questions_ << "  stopped before an answer: " << answer_word(chosen) << "\n";
    else
        questions_ << "  no one to answer (not a terminal, no --yes or --no): " << answer_word(chosen) << "\n";
    return chosen;
}

std::optional<std::string> ConsoleUi::open_file_dialog(const shell::FileDialogSpec& spec) {
    // A queued name serves one dialog. The reset is needed because a moved-from optional still
    // holds a value, and the next dialog would otherwise take it.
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
    progress_.clear();
    if (queued_save_name_) {
        std::optional<std::string> name = std::move(queued_save_name_);
        queued_save_name_.reset();
        return name;
    }
    // A fixed answer can settle a yes or no question but cannot supply a name, so the dialog is
    // cancelled instead of prompting, even on a terminal.
    if (in_ == nullptr || answer_) {
        questions_ << "[" << spec.title << "] no file name given: cancelled\n";
        return std::nullopt;
    }
    const std::string prompt = "[" + std::string(spec.title) + "] file name (empty to cancel): ";
    // The loop ends when input does: message_box then answers No, and the next ask_line returns
    // nullopt, which cancels.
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

// Besides drawing, this sets the step that current_step() returns, which ConsoleShell::keep_result
// uses to assign a result shown with row 0 to its row.
void ConsoleUi::progress(std::string_view what, int done, int total) {
    progress_.step(what, done, total);
}

void ConsoleUi::array_walk(const ArrayProgress& report) {
    progress_.array(
        report.device, array_work_name(report.work), report.done, report.total, report.walks_after,
        {.row_ms = report.row_ms, .after_ms = report.after_ms, .program = report.work == ArrayWork::program});
}

void ConsoleUi::array_progress(std::string_view device, std::string_view work, int done, int total) {
    progress_.array(device, work, done, total);
}

void ConsoleUi::progress_in_step(int step_done, int steps, std::string_view what, int done, int total) {
    progress_.step(what, step_done, steps);
    progress_.within(what, done, total);
    if (done >= total && step_done + 1 >= steps) progress_.step(what, steps, steps);
}

}  // namespace torvex::cli
