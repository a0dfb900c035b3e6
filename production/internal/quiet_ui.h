// The user interface of a gang's worker: what its session says is kept, a box is answered as its Escape
// would (OK, No, Cancel), the one file a command asks for is the setup given, and nothing is drawn.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "shell/commands/user_interface.h"

namespace torvex::production::internal {

class QuietUi final : public shell::UserInterface {
public:
    explicit QuietUi(std::string setup) : setup_(std::move(setup)) {}
    const std::string& said() const { return said_; }
    const std::string& last_box() const { return last_box_; }

    void show_message(std::string_view text) override { said_ += text; }
    shell::BoxAnswer message_box(std::string_view text, std::string_view title, shell::BoxIcon,
                                 shell::BoxButtons buttons) override {
        last_box_ = text;
        said_ += std::string("\r\n[") + std::string(title) + "] " + std::string(text) + "\r\n";
        switch (buttons) {
            case shell::BoxButtons::ok: return shell::BoxAnswer::ok;
            case shell::BoxButtons::yes_no: return shell::BoxAnswer::no;
            case shell::BoxButtons::yes_no_cancel: break;
        }
        return shell::BoxAnswer::cancel;
    }
    std::optional<std::string> open_file_dialog(const shell::FileDialogSpec&) override {
        return std::exchange(setup_, std::optional<std::string>());
    }
    std::optional<std::string> save_file_dialog(const shell::FileDialogSpec&) override { return std::nullopt; }
    std::optional<int> ask_device_count() override { return std::nullopt; }
    void grid_opened(std::string_view) override {}
    void grid_title(std::string_view) override {}
    void grid_closed() override {}
    void row_changed(int) override {}
    void status_changed(int) override {}
    void wait_cursor(bool) override {}
    void progress(std::string_view, int, int) override {}
    void array_progress(std::string_view, std::string_view, int, int) override {}

private:
    std::optional<std::string> setup_;
    std::string said_;
    std::string last_box_;
};

}  // namespace torvex::production::internal
