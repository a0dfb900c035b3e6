// The viewer's run: the start and end of the screen, loading with its messages, keys and printing.
#include "readme/viewer.h"

#include <filesystem>
#include <fstream>

#include <iostream>

#include "readme/line_loader.h"
#include "readme/text_input.h"

namespace torvex::readme {
namespace {

// Takes a run from a reset screen to a cleared one: the text is loaded into a line table, then a
// loop draws the view, waits for a key and applies its action until quit. Drawing changes only the
// caller's screen model, so a change reaches the display with the next show. The display, key
// source and printer come in as services. The do-nothing objects here replace a missing display or
// key source, so the later steps call both without a null check.
class NoDisplay final : public Display {
public:
    void show(const TextScreen&) override {}
};

class NoKeys final : public torvex::dos::KeySource {
public:
    // The key loop takes a missing key as quit, so a run without a key source draws the text once
    // and ends instead of waiting.
    std::optional<torvex::dos::DosKey> read_key() override { return std::nullopt; }
    bool key_waiting() override { return true; }
};

NoDisplay no_display;
NoKeys no_keys;

}  // namespace

Viewer::Viewer(TextScreen& screen, ViewerServices services) : screen_(screen), services_(std::move(services)) {
    if (services_.display == nullptr) services_.display = &no_display;
    if (services_.keys == nullptr) services_.keys = &no_keys;
}

std::unique_ptr<std::istream> open_text_file(const std::string& file_name) {
    return open_text_input(file_name, std::cin);
}

int Viewer::run(const std::string& file_name) {
    std::unique_ptr<std::istream> file = open_text_file(file_name);
    return run(file_name, file.get());
}

int Viewer::run(const std::string& file_name, std::istream* file) {
    start();
    if (file == nullptr) {
        failure_ = "File \"" + file_name + "\" not found.";
        screen_.write_glyphs(failure_);
        screen_.write_text("\r\n");
        // This path skips finish, so the error line stays on the screen and the cursor that start
        // hid has to be set back here.
        screen_.set_cursor_shape(kNormalCursor);
        show();
        final_view_ = screen_;
        return 1;
    }
    load(*file, file_name);
    draw_frame(screen_);
    view_ = ViewState{};
    key_loop();
    final_view_ = screen_;
    finish();
    return 0;
}

void Viewer::start() {
    screen_.reset();
    screen_.set_cursor_shape(kHiddenCursor);
}

void Viewer::load(std::istream& file, const std::string& file_name) {
    LoadHooks hooks;
    hooks.progress = [this](std::size_t k) {
        screen_.go_to(1, 1);
        screen_.write_text("Lines read : " + std::to_string(k) + "\r\n");
        show();
    };
    hooks.low_memory = [this] {
        screen_.write_text("Not enough memory to load rest of file.\r\nPress any key to continue...\r\n");
        show();
        services_.keys->read_key();
    };
    LoadedText text = load_lines(file, hooks, services_.memory_bytes);
    lines_ = std::move(text.lines);
    // A read error takes precedence over the byte limit. In both cases the lines already read stay
    // viewable and the notice gives their number.
    if (text.read_error) {
        notice_ = "Read error in \"" + file_name + "\": showing the " + std::to_string(lines_.size()) +
                  " lines read before it";
    } else if (text.stopped_at_byte_limit) {
        notice_ = "\"" + file_name + "\" is longer than " + std::to_string(kMaxTextBytes) + " bytes: showing the " +
                  std::to_string(lines_.size()) + " lines read before";
    }
}

void Viewer::key_loop() {
    for (;;) {
        // Runs before each draw, so the first view and the result of every action are fitted to
        // the line count.
        clamp_view(view_, lines_.size());
        draw_view(screen_, lines_, view_, notice_);
        show();
        std::optional<torvex::dos::DosKey> key = services_.keys->read_key();
        // A notice stays up until the next key.
        notice_.clear();
        ViewAction action = key ? action_for_key(*key) : ViewAction::quit;
        if (action == ViewAction::quit) return;
        if (action == ViewAction::print) {
            // The notice is set after the clear above, so the next pass draws the error and the
            // key after that removes it.
            if (std::optional<std::string> error = print_from_top()) notice_ = "Printer error: " + *error;
            continue;
        }
        apply_action(action, view_, lines_.size());
    }
}

std::optional<std::string> Viewer::print_from_top() {
    if (!services_.open_printer) return std::string("no printer");
    auto printer = services_.open_printer();
    if (!printer) return printer.error();
    std::string text;
    // The top line counts from 1, the table from 0: with top 3, printing starts at lines_[2] and
    // goes on to the end of the text, beyond what the screen shows.
    for (std::size_t line = static_cast<std::size_t>(view_.top) - 1; line < lines_.size(); ++line) {
        text += lines_[line];
        text += "\r\n";
    }
    // A failure can surface in the write or only in the close, so both results are checked before
    // the printing counts as done.
    if (auto written = (*printer)->write(text); !written) return written.error();
    if (auto closed = (*printer)->close(); !closed) return closed.error();
    return std::nullopt;
}

void Viewer::finish() {
    screen_.set_cursor_shape(kNormalCursor);
    screen_.set_window(1, 1, kScreenColumns, kScreenRows);
    screen_.set_attribute(kStartAttribute);
    screen_.clear_window();
    show();
}

}  // namespace torvex::readme
