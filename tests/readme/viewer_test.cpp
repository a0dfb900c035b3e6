// The viewer driven by keys: the frame, scrolling and its clamp, printing, the loading messages and
// the errors that now leave the viewer running.
#include <gtest/gtest.h>

#include <sstream>

#include "dos/key_script.h"
#include "readme/viewer.h"
#include "test_support.h"

namespace torvex::readme {
namespace {

using namespace torvex::dos;

// Runs the viewer on a text held in memory with a scripted list of keys, then checks the rows it
// left, its position and what it printed. ViewerRun joins the parts: the script feeds the keys,
// RecordingDisplay keeps the screens shown on the way, and FakePrinter collects the print job. A
// script needs no ESC, because the viewer also ends with exit code 0 when the keys run out. Ending
// without ESC lets a test look at the state right after its last key. The read error and missing
// file tests build their Viewer directly, as they need another stream or none.
const std::string kHelpText = std::string("\x19\x18\x1b\x1a") + " PgUp/Dn  Home/End   P-Print    ESC-Quit";

using testing::FailingBuffer;
using testing::numbered_lines;

// Also cuts a text longer than the width, so the result can be compared with a whole screen row.
// Text left over to the right of the expected words then fails the check.
std::string padded(std::string text, std::size_t width = kScreenColumns) {
    text.resize(width, ' ');
    return text;
}

// Every screen shown to the person, as the rows' text.
class RecordingDisplay : public Display {
public:
    // Copies the rows as text, since the viewer goes on writing to the same screen. Index 0 of a
    // record is screen row 1.
    void show(const TextScreen& screen) override {
        std::vector<std::string> rows;
        for (int row = 1; row <= kScreenRows; ++row) rows.push_back(screen.row_text(row));
        shown.push_back(std::move(rows));
    }
    std::vector<std::vector<std::string>> shown;
};

// Writes into a string owned by the caller, which must outlive the printer; the text is therefore
// still there after the viewer has dropped the job. A failing write leaves that string unchanged.
class FakePrinter : public PrinterOutput {
public:
    FakePrinter(std::string& sink, bool fail_write) : sink_(sink), fail_write_(fail_write) {}
    std::expected<void, std::string> write(std::string_view text) override {
        if (fail_write_) return std::unexpected(std::string("printer write error (/dev/lp0): No space left on device"));
        sink_ += text;
        return {};
    }
    std::expected<void, std::string> close() override {
        // The mark shows in the collected text that the job was closed, and that nothing was
        // written after it.
        sink_ += "<closed>";
        return {};
    }

private:
    std::string& sink_;
    bool fail_write_;
};

// Plays the whole run in its constructor. The viewer, its input and its key source are locals
// there, so whatever a test wants to see afterwards is copied into the members. The screen and the
// display are members because the viewer works on them directly.
struct ViewerRun {
    TextScreen screen;
    RecordingDisplay display;
    std::string printed;
    int jobs = 0;
    int exit_code = -1;
    ViewState view;
    LineTable lines;
    // The viewer clears `screen` when it ends, so the rows are checked on this copy of the last
    // view instead.
    TextScreen final_view;

    // fail: "" works, "open" cannot open, "write" fails writing
    ViewerRun(const std::string& bytes, const std::string& keys, const std::string& fail = "",
              std::optional<std::size_t> memory = std::nullopt) {
        auto script = parse_key_script(std::string_view(keys));
        // The text after << is evaluated just when the check fails, so error() is not called on a
        // script that parsed. A constructor cannot use ASSERT_TRUE, so a bad script goes on as an
        // empty one.
        EXPECT_TRUE(script) << script.error();
        ScriptKeySource source(script.value_or(std::vector<DosKey>{}));
        ViewerServices services;
        services.keys = &source;
        services.display = &display;
        services.memory_bytes = memory;
        services.open_printer = [this, fail]() -> std::expected<std::unique_ptr<PrinterOutput>, std::string> {
            // Counted before the failure is chosen, so a job that could not be opened counts too.
            ++jobs;
            if (fail == "open") return std::unexpected(std::string("no printer: set TORVEX_LPT1"));
            return std::make_unique<FakePrinter>(printed, fail == "write");
        };
        std::istringstream in(bytes);
        Viewer viewer(screen, services);
        exit_code = viewer.run("README.DOC", &in);
        view = viewer.view();
        lines = viewer.lines();
        final_view = viewer.final_view();
    }

    std::string row(int r) const { return final_view.row_text(r); }
    std::string status() const { return row(25); }
};

// The position text is padded to 34 columns so that the arrows start at column 35. " Lines (1 to
// 23) of 10" takes 22 columns, which makes index 22 the first blank after it. The 23 is the
// window's height and is not lowered to the 10 lines of the file.
TEST(Viewer, FrameTitleAndStatusBar) {
    ViewerRun run(numbered_lines(10), "ESC");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.row(1), padded("       ReadMe Version 1.3"));
    // The position text, the six wiping blanks (and more, up to the key help), the arrows and the keys.
    EXPECT_EQ(run.status(), padded(padded(" Lines (1 to 23) of 10", 34) + kHelpText));
    EXPECT_EQ(run.status().substr(22, 6), "      ");
    for (int column = 1; column <= kScreenColumns; ++column) {
        EXPECT_EQ(run.final_view.cell(column, 1).attribute, 0x7F) << column;
        EXPECT_EQ(run.final_view.cell(column, 25).attribute, 0x7F) << column;
        for (int row = 2; row <= 24; ++row)
            ASSERT_EQ(run.final_view.cell(column, row).attribute, 0x1F) << column << "," << row;
    }
    for (int c = 35; c <= 38; ++c) EXPECT_EQ(run.final_view.cell(c, 25).character, "\x19\x18\x1b\x1a"[c - 35]);
}

TEST(Viewer, EdgeCasesOfTheView) {
    const std::string long_line = std::string(255, 'x') + std::string(45, 'y');
    struct Case {
        const char* what;
        std::string file;
        const char* keys;
        long top;
        long column;
        const char* status_prefix;
        std::vector<std::pair<int, std::string>> rows;  // screen row, its text
    };
    // The window shows 23 lines, so the highest top line is the line count less 22, and at least
    // 1: 100 lines give 78. A page is 23 lines: two PGDN lead from 1 to 47, and END PGUP UP goes
    // 78, 55, 54.
    const Case cases[] = {
        {"empty file", "", "ESC", 1, 1, " Lines (1 to 23) of 0 ", {{2, ""}, {24, ""}}},
        {"ten lines",
         numbered_lines(10),
         "ESC",
         1,
         1,
         " Lines (1 to 23) of 10 ",
         {{2, "line 1"}, {11, "line 10"}, {12, ""}, {24, ""}}},
        {"end on 100 lines",
         numbered_lines(100),
         "END",
         78,
         1,
         " Lines (78 to 100) of 100 ",
         {{2, "line 78"}, {24, "line 100"}}},
        {"pgdn after end changes nothing",
         numbered_lines(100),
         "END PGDN PGDN DOWN",
         78,
         1,
         " Lines (78 to 100) of 100 ",
         {{2, "line 78"}, {24, "line 100"}}},
        {"two pgdn", numbered_lines(100), "PGDN PGDN", 47, 1, " Lines (47 to 69) of 100 ", {{2, "line 47"}}},
        {"up at the top stays",
         numbered_lines(100),
         "UP PGUP HOME UP",
         1,
         1,
         " Lines (1 to 23) of 100 ",
         {{2, "line 1"}}},
        {"down on ten lines stays",
         numbered_lines(10),
         "DOWN PGDN END",
         1,
         1,
         " Lines (1 to 23) of 10 ",
         {{2, "line 1"}}},
        {"pgup from the end", numbered_lines(100), "END PGUP UP", 54, 1, " Lines (54 to 76) of 100 ", {{2, "line 54"}}},
        {"left at column one stays", numbered_lines(3), "LEFT LEFT", 1, 1, " Lines (1 to 23) of 3 ", {{2, "line 1"}}},
        {"right moves the columns",
         "abcdefgh\r\nab\r\n",
         "RIGHT RIGHT RIGHT",
         1,
         4,
         " Lines (1 to 23) of 2 ",
         {{2, "defgh"}, {3, ""}}},
        {"300-character line shown with 255",
         long_line,
         "ESC",
         1,
         1,
         " Lines (1 to 23) of 1 ",
         {{2, std::string(80, 'x')}}},
        {"other keys only redraw",
         numbered_lines(30),
         "DOWN a ENTER F1 DEL TAB G H",
         2,
         1,
         " Lines (2 to 24) of 30 ",
         {{2, "line 2"}}},
    };
    for (const Case& c : cases) {
        ViewerRun run(c.file, c.keys);
        EXPECT_EQ(run.exit_code, 0) << c.what;
        EXPECT_EQ(run.view, (ViewState{c.top, c.column})) << c.what;
        // The blank that ends a prefix closes the number, so "of 10 " does not match a count of
        // 100.
        EXPECT_EQ(run.status().substr(0, std::string(c.status_prefix).size()), c.status_prefix) << c.what;
        for (const auto& [row, text] : c.rows) EXPECT_EQ(run.row(row), padded(text)) << c.what << " row " << row;
    }
}

// The blank after the last key lets two results be joined into one script.
std::string repeated(const std::string& key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += key + " ";
    return keys;
}

// 254 dots put L in column 255 and M in 256. From column 1, 300 presses would lead to 301, but the
// view stops at 255, the length at which lines are cut.
TEST(Viewer, RightStopsAtColumn255) {
    const std::string line = std::string(254, '.') + "LM" + std::string(44, 'z');  // 300 characters
    ViewerRun run(line + "\r\nshort\r\n", repeated("RIGHT", 300));
    EXPECT_EQ(run.view.column, 255);
    EXPECT_EQ(run.row(2), padded("L"));  // column 255 is the last one kept; 'M' was cut
    EXPECT_EQ(run.row(3), padded(""));   // a line shorter than c shows as an empty row
    EXPECT_EQ(run.lines[0].size(), 255u);

    // 79 steps back from 255 give column 176. The row then holds columns 176 to 255, which are 79
    // dots and the L.
    ViewerRun back(line, repeated("RIGHT", 300) + repeated("LEFT", 79));
    EXPECT_EQ(back.view.column, 176);
    EXPECT_EQ(back.row(2), padded(std::string(79, '.') + "L"));
}

// The 23 full lines run from A in row 2 to W in row 24. If the last cell of row 24 caused a
// scroll, the rows would move up and B would stand in row 2.
TEST(Viewer, FullLastRowLeavesTheWindowInPlace) {
    std::string file;
    for (int i = 1; i <= 23; ++i) file += std::string(80, static_cast<char>('A' + i - 1)) + "\r\n";
    ViewerRun run(file, "ESC");
    for (int row = 2; row <= 24; ++row)
        EXPECT_EQ(run.row(row), std::string(80, static_cast<char>('A' + row - 2))) << row;
    EXPECT_EQ(run.row(1), padded("       ReadMe Version 1.3"));
}

TEST(Viewer, ControlBytesInTheFileNeverMoveTheCursor) {
    // The literal is split because "\x07c" would be read as one hex escape. The array keeps the
    // zero byte, and sizeof less 1 gives the 9 bytes without the terminator.
    static constexpr char kLine[] =
        "a\bb\x07"
        "c\rd\0e";
    const std::string line(kLine, sizeof kLine - 1);
    ViewerRun run(line + "\r\nnext\r\n", "ESC");
    EXPECT_EQ(run.row(2), padded(line));
    EXPECT_EQ(run.row(3), padded("next"));
}

// With 15000 lines the top goes to 14978 and the position text takes 32 of its 34 columns. After
// HOME it is 25 long, so the 7 columns behind it must be wiped.
TEST(Viewer, StatusTextNeverKeepsOldDigitsNorEatsTheArrows) {
    ViewerRun end(numbered_lines(15000), "END");
    EXPECT_EQ(end.view.top, 14978);
    EXPECT_EQ(end.status(), padded(padded(" Lines (14978 to 15000) of 15000", 34) + kHelpText));
    ViewerRun home(numbered_lines(15000), "END HOME");
    EXPECT_EQ(home.status(), padded(padded(" Lines (1 to 23) of 15000", 34) + kHelpText));
}

TEST(Viewer, PrintsFromTheTopLineToTheEnd) {
    const std::string long_line = std::string(255, 'p') + "qqq";
    ViewerRun run(numbered_lines(30) + long_line + "\r\n", "DOWN DOWN DOWN DOWN DOWN p DOWN");
    EXPECT_EQ(run.jobs, 1);
    std::string expected;
    for (int i = 6; i <= 30; ++i) expected += "line " + std::to_string(i) + "\r\n";
    expected += std::string(255, 'p') + "\r\n<closed>";
    EXPECT_EQ(run.printed, expected);
    EXPECT_EQ(run.view.top, 7);  // printing leaves the view where it was; the next key still works

    ViewerRun clamped(numbered_lines(30), "END END P");
    EXPECT_EQ(clamped.printed.substr(0, 9), "line 8\r\nl");

    ViewerRun empty("", "P");
    EXPECT_EQ(empty.printed, "<closed>");
}

TEST(Viewer, PrinterErrorShowsOnTheStatusLineAndTheViewerGoesOn) {
    struct Case {
        const char* fail;
        const char* message;
    };
    const Case cases[] = {{"open", "Printer error: no printer: set TORVEX_LPT1"},
                          {"write", "Printer error: printer write error (/dev/lp0): No space left on device"}};
    for (const Case& c : cases) {
        ViewerRun shown(numbered_lines(40), "P", c.fail);
        EXPECT_EQ(shown.exit_code, 0);
        EXPECT_EQ(shown.status(), padded(std::string(" ") + c.message)) << c.fail;

        ViewerRun after(numbered_lines(40), "P DOWN", c.fail);
        EXPECT_EQ(after.view.top, 2) << c.fail;
        EXPECT_EQ(after.status(), padded(padded(" Lines (2 to 24) of 40", 34) + kHelpText)) << c.fail;
    }
}

// The first progress text says 51 and already appears for a file of 50 lines, while 49 lines show
// none. The next one says 102.
TEST(Viewer, LoadingProgressText) {
    struct Case {
        std::size_t lines;
        int screens_with_51;
    };
    for (const Case& c : {Case{49, 0}, Case{50, 1}, Case{51, 1}}) {
        ViewerRun run(numbered_lines(c.lines), "ESC");
        int with_51 = 0;
        // Set by a progress text with another number, or by one with remains of an older text
        // behind it.
        bool other = false;
        for (const auto& rows : run.display.shown) {
            if (rows[0] == padded("Lines read : 51"))
                ++with_51;
            else if (rows[0].starts_with("Lines read"))
                other = true;
        }
        EXPECT_EQ(with_51, c.screens_with_51) << c.lines << " lines";
        EXPECT_FALSE(other) << c.lines << " lines";
        EXPECT_EQ(run.lines.size(), c.lines);
    }
    ViewerRun many(numbered_lines(102), "ESC");
    ASSERT_GE(many.display.shown.size(), 2u);
    EXPECT_EQ(many.display.shown[1][0], padded("Lines read : 102"));  // written over the 51 at the top left
}

TEST(Viewer, LowMemoryMessageWaitsForAKeyThenShowsWhatWasLoaded) {
    ViewerRun run(numbered_lines(500), "x DOWN", "", 1500);
    // The message follows the "Lines read : 51" line at the top left.
    const std::vector<std::string>* message = nullptr;
    for (const auto& rows : run.display.shown) {
        if (rows[1] == padded("Not enough memory to load rest of file.")) message = &rows;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ((*message)[0], padded("Lines read : 51"));
    EXPECT_EQ((*message)[2], padded("Press any key to continue..."));
    // A range instead of an exact count, so the memory reckoned for a line may change. DOWN needs
    // at least 24 loaded lines to bring the top to 2.
    EXPECT_GT(run.lines.size(), 10u);
    EXPECT_LT(run.lines.size(), 500u);
    EXPECT_EQ(run.view.top, 2);  // "x" answered the message, DOWN reached the viewer
}

TEST(Viewer, ReadErrorShowsOnTheStatusLine) {
    // The stream catches the exception from the buffer and goes bad, so the viewer sees a failed
    // read after two complete lines.
    FailingBuffer buffer("one\r\ntwo\r\n");
    std::istream in(&buffer);
    TextScreen screen;
    ScriptKeySource keys({kKeyDown});
    ViewerServices services;
    services.keys = &keys;
    Viewer viewer(screen, services);
    EXPECT_EQ(viewer.run("README.DOC", &in), 0);
    EXPECT_EQ(viewer.lines().size(), 2u);
    // The notice gave way to the status bar after the first key.
    EXPECT_EQ(viewer.final_view().row_text(25).substr(0, 22), " Lines (1 to 23) of 2 ");

    FailingBuffer again("one\r\ntwo\r\n");
    std::istream in2(&again);
    // Without keys the run ends on its first view, where the notice still stands. The run above
    // had one key, which replaced it.
    ScriptKeySource no_keys({});
    services.keys = &no_keys;
    Viewer first(screen, services);
    first.run("README.DOC", &in2);
    EXPECT_EQ(first.final_view().row_text(25),
              padded(" Read error in \"README.DOC\": showing the 2 lines read before it"));
}

TEST(Viewer, MissingFileGivesTheMessageAndExitCodeOne) {
    TextScreen screen;
    // Empty services are enough here, because the run ends before it asks for a key.
    Viewer viewer(screen, {});
    EXPECT_EQ(viewer.run("/nonexistent/README.DOC"), 1);
    EXPECT_EQ(viewer.failure(), "File \"/nonexistent/README.DOC\" not found.");
    EXPECT_EQ(screen.row_text(1), padded("File \"/nonexistent/README.DOC\" not found."));
    EXPECT_EQ(screen.cursor_shape(), kNormalCursor);

    // On Linux a directory can be opened for reading and fails just at the read, so a successful
    // open does not prove that there is a file.
    Viewer directory(screen, {});
    EXPECT_EQ(directory.run("/"), 1);
    EXPECT_EQ(directory.failure(), "File \"/\" not found.");
}

// Compares the two screens of a run: `screen` is back in its start state, while final_view still
// has the hidden cursor of the viewer at work.
TEST(Viewer, EndRestoresCursorColoursAndClears) {
    ViewerRun run(numbered_lines(5), "DOWN ESC");
    EXPECT_EQ(run.screen.cursor_shape(), kNormalCursor);
    EXPECT_EQ(run.screen.window(), TextWindow{});
    for (const Cell& cell : run.screen.cells()) ASSERT_EQ(cell, (Cell{' ', kStartAttribute}));
    EXPECT_TRUE(run.final_view.cursor_shape().hidden());
}

}  // namespace
}  // namespace torvex::readme
