// One run of the viewer: start, loading, the frame, the key loop with printing, and the end.
#pragma once

#include <expected>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/key_source.h"
#include "dos/printer.h"
#include "readme/line_table.h"
#include "readme/screen/text_screen.h"
#include "readme/view.h"

namespace torvex::readme {

inline constexpr std::string_view kDefaultFileName = "README.DOC";

// Shows the screen model to a person (or to nobody).
class Display {
public:
    virtual ~Display() = default;
    virtual void show(const TextScreen& screen) = 0;
};

// Opens the text for reading ("-": standard input), UTF-8 in code page 437 glyphs (readme/text_input.h);
// nullptr when it is missing, unreadable or a directory.
std::unique_ptr<std::istream> open_text_file(const std::string& file_name);

using PrinterOpener = std::function<std::expected<std::unique_ptr<torvex::dos::PrinterOutput>, std::string>()>;

struct ViewerServices {
    torvex::dos::KeySource* keys = nullptr;
    Display* display = nullptr;
    PrinterOpener open_printer;
    // Free memory for the line table; none: memory never runs low.
    std::optional<std::size_t> memory_bytes;
};

class Viewer {
public:
    Viewer(TextScreen& screen, ViewerServices services);

    // The whole program on an opened file (nullptr: it could not be opened). Returns the exit code.
    int run(const std::string& file_name, std::istream* file);
    // Opens the file by name and runs.
    int run(const std::string& file_name);

    // The error line for the terminal when the run ended with exit code 1.
    const std::string& failure() const { return failure_; }
    // The screen as the key loop left it, before the end cleared it.
    const TextScreen& final_view() const { return final_view_; }
    const ViewState& view() const { return view_; }
    const LineTable& lines() const { return lines_; }

private:
    void start();
    void load(std::istream& file, const std::string& file_name);
    void key_loop();
    // Prints lines t..n; an error comes back as the notice to show.
    std::optional<std::string> print_from_top();
    void finish();
    void show() { services_.display->show(screen_); }

    TextScreen& screen_;
    ViewerServices services_;
    LineTable lines_;
    ViewState view_;
    std::string notice_;
    std::string failure_;
    TextScreen final_view_;
};

}  // namespace torvex::readme
