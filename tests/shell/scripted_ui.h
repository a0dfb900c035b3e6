// A UserInterface for tests: records every text, box and grid event, and answers boxes and dialogs from
// scripted queues (an unscripted box answers its safe choice, an unscripted dialog is cancelled).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/commands/user_interface.h"
#include "shell/model/configuration_setup.h"

namespace torvex::shell::test {

// Stands in for the person and the screen when commands run under test. Calls from a command are
// turned into records that a test reads afterwards, and questions are answered from queues filled
// beforehand. Boxes, file dialogs and device counts have separate queues, each used up from the
// front, so order matters within a queue but not between them.
struct BoxShown {
    std::string text;
    std::string title;
    BoxIcon icon;
    BoxButtons buttons;
};

// The defaulted comparison lets a test check a whole report, or a vector of them, in one
// expectation.
struct ArrayReport {
    std::string device;
    std::string work;
    int done;
    int total;
    bool operator==(const ArrayReport&) const = default;
};

struct DialogShown {
    std::string title;
    std::string filter;
    bool save;
    bool confirm_overwrite = false;  // the dialog asks before an existing file is chosen
};

class ScriptedUi final : public UserInterface {
public:
    void show_message(std::string_view text) override { messages += text; }
    BoxAnswer message_box(std::string_view text, std::string_view title, BoxIcon icon, BoxButtons buttons) override {
        // Recorded before the answer is chosen, so unscripted boxes show up too. The views are
        // copied into strings because the caller's text may be gone when the test looks.
        boxes.push_back({std::string(text), std::string(title), icon, buttons});
        // A plain OK box also takes an answer from the queue, and the answer is not matched to the
        // buttons. A test that scripts a later question must therefore queue one for the boxes
        // before it.
        if (!box_answers.empty()) {
            const BoxAnswer a = box_answers.front();
            box_answers.pop_front();
            return a;
        }
        return buttons == BoxButtons::ok ? BoxAnswer::ok
                                         : (buttons == BoxButtons::yes_no ? BoxAnswer::no : BoxAnswer::cancel);
    }
    std::optional<std::string> open_file_dialog(const FileDialogSpec& spec) override { return dialog(spec, false); }
    std::optional<std::string> save_file_dialog(const FileDialogSpec& spec) override { return dialog(spec, true); }
    std::optional<int> ask_device_count() override {
        // An empty queue and a queued empty optional both read as Cancel.
        if (device_counts.empty()) return std::nullopt;
        const auto n = device_counts.front();
        device_counts.pop_front();
        return n;
    }
    void grid_opened(std::string_view title) override { grid_events.push_back("open " + std::string(title)); }
    void grid_title(std::string_view title) override { grid_events.push_back("title " + std::string(title)); }
    void grid_closed() override { grid_events.emplace_back("close"); }
    void row_changed(int row) override {
        grid_events.push_back("row " + std::to_string(row));
        // The snapshot is optional: with shown_rows unset, or no such row, only the event is
        // recorded.
        if (const ConfigRow* r = shown_rows ? shown_rows->row_at(row) : nullptr) {
            shown_file[row] = r->file;
            shown_status[row] = r->status;
        }
    }
    void status_changed(int row) override {
        grid_events.push_back("status " + std::to_string(row));
        // Copies the status alone. A file name changed without a row_changed call stays old in
        // shown_file, so a test can notice the missing notice.
        if (const ConfigRow* r = shown_rows ? shown_rows->row_at(row) : nullptr) shown_status[row] = r->status;
    }
    // Counts nesting, so a balanced run of on and off calls ends at 0.
    void wait_cursor(bool on) override { wait_depth += on ? 1 : -1; }
    void progress(std::string_view, int done, int total) override {
        // Stored before the callback runs, so on_progress already sees the current values.
        last_progress = {done, total};
        if (on_progress) on_progress(done, total);
    }
    void array_progress(std::string_view device, std::string_view work, int done, int total) override {
        array_reports.push_back({std::string(device), std::string(work), done, total});
    }

    std::string messages;
    std::vector<BoxShown> boxes;
    std::vector<DialogShown> dialogs;
    std::vector<std::string> grid_events;
    std::deque<BoxAnswer> box_answers;
    std::deque<std::optional<std::string>> dialog_answers;
    std::deque<std::optional<int>> device_counts;
    int wait_depth = 0;
    // The starting -1 pair tells "no report yet" from a real report of 0 of 0.
    std::pair<int, int> last_progress{-1, -1};
    std::function<void(int done, int total)> on_progress;  // what the person does as the report comes
    std::vector<ArrayReport> array_reports;
    // What a grid would show: the file and status each row had when the interface was last told of it.
    const ConfigurationSetup* shown_rows = nullptr;
    std::map<int, std::string> shown_file;
    std::map<int, std::string> shown_status;

private:
    // Open and save dialogs share this one queue; the save flag in the record tells them apart.
    std::optional<std::string> dialog(const FileDialogSpec& spec, bool save) {
        dialogs.push_back({std::string(spec.title), std::string(spec.filter), save, spec.confirm_overwrite});
        if (dialog_answers.empty()) return std::nullopt;
        auto a = dialog_answers.front();
        dialog_answers.pop_front();
        return a;
    }
};

}  // namespace torvex::shell::test
