// The File menu commands and the save question.
#include "shell/commands/file_commands.h"

#include <spanstream>

#include "files/read_file.h"
#include "files/replace_file.h"
#include "shell/model/dld_file.h"

namespace torvex::shell {

namespace {

constexpr std::string_view kFileErrorTitle = "File Open Error";
constexpr std::string_view kDldOpenFilter = "DLD (*.dld)|*.dld|ALL (*.*)|*.*||";
constexpr std::string_view kDldSaveFilter = "DLD (*.dld)|*.dld|ALL (*.*)|*.*";
constexpr std::string_view kFileTitlePrefix = "File:  ";

// `what` is the word put into the last line, as in "No SAVE is done."; the box and the messages
// window get the same text.
void report_file_error(ShellSession& session, const std::string& path, std::string_view what) {
    const std::string text = "\r\nError opening file\r\n" + path + ".\r\nNo " + std::string(what) + " is done.\r\n";
    session.ui().message_box(text, kFileErrorTitle, BoxIcon::warning, BoxButtons::ok);
    session.show_message(text);
}

// Shared by the dialog and by opening a named path. Callers ask the save question first, because
// the rows in the grid are replaced here without asking.
void read_setup_into_grid(ShellSession& session, const std::string& path) {
    // The whole file is read before the grid is closed, so a read failure returns with the current
    // setup untouched.
    const auto bytes = read_setup_file(path);
    if (!bytes) {
        report_file_error(session, path, "OPEN");
        return;
    }
    // The stream reads straight from `bytes` without copying, so `bytes` has to outlive it.
    std::ispanstream in(std::span(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    ConfigurationSetup& setup = session.setup();
    session.close_grid();
    const DldReadReport report = read_dld_rows(in, path, setup);
    setup.file_name = path;
    setup.has_file_name = true;
    // Cleared after the rows are read, so a freshly opened setup counts as unmodified whatever
    // reading did to the flag.
    setup.modified = false;
    for (const std::string& line : report.messages) session.show_message(line);
    // Too many rows is a warning, not a failure: the grid still opens below with what was read.
    if (report.too_many_rows)
        session.ui().message_box(report.too_many_text, kTooManyDevicesTitle, BoxIcon::warning, BoxButtons::ok);
    session.open_grid(std::string(kFileTitlePrefix) + path);
}

}  // namespace

bool save_prompt(ShellSession& session) {
    ConfigurationSetup& setup = session.setup();
    // With no grid or no changes there is nothing to lose, so the caller goes on without a
    // question.
    if (!session.grid_open() || !setup.modified) return true;
    const BoxAnswer answer = session.ui().message_box("Save current configuration setup?", "Save Configuration Setup",
                                                      BoxIcon::question, BoxButtons::yes_no_cancel);
    if (answer == BoxAnswer::cancel) return false;
    if (answer != BoxAnswer::yes) return true;
    const SaveOutcome saved = file_save(session);
    // For a setup that has no file name yet, Yes leads through file_save to the Save As dialog;
    // cancelling there comes back as `cancelled` and stops the caller as well.
    return saved != SaveOutcome::cancelled && saved != SaveOutcome::failed;
}

void file_new(ShellSession& session) {
    ConfigurationSetup& setup = session.setup();
    setup.reset_default_device_table(0);
    if (!save_prompt(session)) return;
    const std::optional<int> count = session.ui().ask_device_count();
    // Checked before the grid is closed: a cancelled dialog, 0, or a count above kMaxSetupRows
    // leaves the open setup's rows in place.
    if (!count || *count < 1 || *count > kMaxSetupRows) return;
    session.close_grid();
    setup.build(*count);
    setup.file_name.clear();
    // With the flag off, the first Save of the new setup goes to Save As instead of writing to the
    // previous file.
    setup.has_file_name = false;
    setup.modified = false;
    session.open_grid("New Configuration Setup");
}

void file_open(ShellSession& session) {
    // Set before the save question, so it holds even when the person cancels the question or the
    // dialog.
    session.stream_stale = true;
    if (!save_prompt(session)) return;
    const FileDialogSpec spec{
        .title = "Open  .DLD  File", .filter = kDldOpenFilter, .default_extension = "DLD", .must_exist = true};
    const std::optional<std::string> path = session.ui().open_file_dialog(spec);
    if (path) read_setup_into_grid(session, *path);
}

void open_setup_file(ShellSession& session, const std::string& path) {
    session.stream_stale = true;
    if (save_prompt(session)) read_setup_into_grid(session, path);
}

std::expected<std::vector<std::uint8_t>, std::string> read_setup_file(const std::string& path) {
    return files::read_file_bytes(path, kSetupFileLimit);
}

SaveOutcome save_setup_to(ShellSession& session, const std::string& path) {
    ConfigurationSetup& setup = session.setup();
    // `modified` is cleared only past this point; after a failed write the flag stays set and
    // save_prompt keeps asking.
    if (!files::replace_file(path, dld_text(setup))) {
        report_file_error(session, path, "SAVE");
        return SaveOutcome::failed;
    }
    setup.modified = false;
    return SaveOutcome::saved;
}

SaveOutcome file_save(ShellSession& session) {
    ConfigurationSetup& setup = session.setup();
    if (!session.grid_open()) return SaveOutcome::nothing_open;
    // The flag decides, not the text of the name: it is set by opening a file or by choosing a
    // name in Save As, and cleared by File New.
    if (!setup.has_file_name) return file_save_as(session);
    return save_setup_to(session, setup.file_name);
}

SaveOutcome file_save_as(ShellSession& session) {
    ConfigurationSetup& setup = session.setup();
    if (!session.grid_open()) return SaveOutcome::nothing_open;
    const FileDialogSpec spec{.title = "Save As  .DLD  File",
                              .filter = kDldSaveFilter,
                              .confirm_overwrite = true,
                              .start_in_current_directory = true,
                              .max_length = kSaveDialogMaxPath};
    const std::optional<std::string> path = session.ui().save_file_dialog(spec);
    if (!path) return SaveOutcome::cancelled;
    setup.file_name = *path;  // the new name stays in place even when the write fails
    setup.has_file_name = true;
    const SaveOutcome outcome = save_setup_to(session, *path);
    // The title changes only after a successful write. After a failed one the grid keeps its old
    // title, while the next Save already goes to the new path.
    if (outcome == SaveOutcome::saved) session.ui().grid_title(std::string(kFileTitlePrefix) + *path);
    return outcome;
}

}  // namespace torvex::shell
