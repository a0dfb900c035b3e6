// What the shell's commands need from the person in front of them: the messages window, message boxes
// with their buttons, file dialogs, the setup's grid (its title, row lines and status cells), the wait
// cursor and a progress report. The desktop windows, the console and the tests each implement it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/progress_sink.h"

namespace torvex::shell {

enum class BoxIcon { warning, question, information };
enum class BoxButtons { ok, yes_no, yes_no_cancel };
enum class BoxAnswer { ok, yes, no, cancel };

struct FileDialogSpec {
    std::string_view title = {};
    std::string_view filter = {};             // "DLD (*.dld)|*.dld|ALL (*.*)|*.*||"
    std::string_view default_extension = {};  // empty: the name is used as typed
    bool must_exist = false;                  // open dialogs: the file and its path must exist
    bool confirm_overwrite = false;           // save dialogs: ask before an existing file is chosen
    bool start_in_current_directory = false;  // open in the current directory with an empty name
    int max_length = 0;                       // longest path the dialog may give (0: no limit)
};

// Save As and the dialogs made like it: names at most this long.
inline constexpr int kSaveDialogMaxPath = 255;

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // Appends `text` to the messages window as it is (it carries its own CR LF and tabs). The session
    // has already taken off the ">:" marker that some texts start with.
    virtual void show_message(std::string_view text) = 0;
    virtual BoxAnswer message_box(std::string_view text, std::string_view title, BoxIcon icon, BoxButtons buttons) = 0;
    // The chosen path, or nullopt when the dialog was cancelled.
    virtual std::optional<std::string> open_file_dialog(const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> save_file_dialog(const FileDialogSpec& spec) = 0;
    // The "New Configuration" dialog: a number of devices from 1 to 60, or nullopt for Cancel.
    virtual std::optional<int> ask_device_count() = 0;

    // The grid: opened on the setup's rows with `title`, retitled, closed; a row's line or status cell
    // redrawn from the setup.
    virtual void grid_opened(std::string_view title) = 0;
    virtual void grid_title(std::string_view title) = 0;
    virtual void grid_closed() = 0;
    virtual void row_changed(int row) = 0;
    virtual void status_changed(int row) = 0;

    virtual void wait_cursor(bool on) = 0;
    virtual void bring_messages_to_top() {}
    // The grid, when open, shown normal on top (Check and Run).
    virtual void bring_grid_to_top() {}
    // Long operations: `done` of `total` steps of `what` ("row", ...); done == total ends the report.
    virtual void progress(std::string_view what, int done, int total) = 0;
    // Within the step progress() stands at (or alone, for a single operation): `done` of `total` rows of
    // the array of `device` (a model name) that `work` ("program", "verify", ...) walks; done == total
    // ends that walk's report.
    virtual void array_progress(std::string_view device, std::string_view work, int done, int total) = 0;
    // The engine's report of the same, with how many walks of the operation are still to come after this one
    // (a console line that gives one share for the whole operation needs it).
    virtual void array_walk(const ArrayProgress& report) {
        array_progress(report.device, array_work_name(report.work), report.done, report.total);
    }
    // `done` of `total` of `what` ("L0.tst (file 1 of 3), line") within step `step_done` of `steps` (the
    // file); done == total on the last step ends the report. Shown as progress(what, done, total), unless
    // a console line that gives one share for the whole command takes both.
    virtual void progress_in_step(int step_done, int steps, std::string_view what, int done, int total) {
        static_cast<void>(step_done);
        static_cast<void>(steps);
        progress(what, done, total);
    }
};

// The wait cursor for one command, shown while the object lives and put back on every path.
class WaitCursor {
public:
    explicit WaitCursor(UserInterface& ui) : ui_(ui) { ui_.wait_cursor(true); }
    ~WaitCursor() { ui_.wait_cursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    UserInterface& ui_;
};

}  // namespace torvex::shell
