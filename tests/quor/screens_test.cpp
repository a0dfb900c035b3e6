// quor's screens driven by key scripts, checked on the framebuffer, the records and the files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dos/key_script.h"
#include "quor/app/screens.h"
#include "quor/model/file_formats.h"
#include "quor/model/screen_geometry.h"

namespace torvex::quor {
namespace {

namespace fs = std::filesystem;
using torvex::dos::DosKey;

class RecordingPort : public AnalyserPort {
public:
    void write(std::uint16_t address, std::uint8_t value) override { writes.emplace_back(address, value); }
    std::uint8_t read(std::uint16_t address) override { return static_cast<std::uint8_t>(address & 0xFF); }
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
};

std::string file_bytes(const fs::path& p) {
    return torvex::test::read_whole(p);
}

class ScreensTest : public ::testing::Test {
protected:
    torvex::test::TempDir temp_{"quor-screens"};
    const fs::path& dir_ = temp_.path();

    // Runs the program from start-up to quit on a script. The framebuffer is kept before every key
    // (when record is set) and when the script has run out. prepare runs after start-up.
    void run(std::vector<DosKey> keys, const std::function<void(Session&)>& prepare = {}, bool record = true) {
        torvex::dos::ScriptKeySource source(std::move(keys));
        Keyboard keyboard(source, false);
        Session s(graphics_, keyboard, port_);
        s.directory = dir_;
        s.now = [] { return std::tm{}; };
        keyboard.before_read = [&] {
            if (record) frames_.push_back(graphics_.framebuffer());
        };
        keyboard.on_end = [&] {
            last_ = graphics_.framebuffer();
            state_after_ = std::make_unique<AnalyserState>();
            state_after_->channels = s.state.channels;
            state_after_->settings = s.state.settings;
        };
        start_session(s);
        if (prepare) prepare(s);
        exit_code_ = run_main_menu(s);
    }
    void run(const std::string& script, const std::function<void(Session&)>& prepare = {}) {
        auto keys = torvex::dos::parse_key_script(script);
        ASSERT_TRUE(keys) << keys.error();
        run(*keys, prepare);
    }

    // How many pixels of the colour lie in the rectangle of a frame.
    static int count(const gfx::Framebuffer& f, int colour, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) n += f.pixel(x, y) == colour;
        return n;
    }

    // True when the frame shows exactly this text, in this font and colour, over black at (x, y).
    static bool shows_text(const gfx::Framebuffer& f, int x, int y, std::string_view text, int colour,
                           gfx::Font font = gfx::Font::kDefault, int size = 1,
                           gfx::TextDirection direction = gfx::TextDirection::kHorizontal) {
        gfx::Graphics ref;
        ref.settextstyle(font, direction, size);
        ref.setcolor(colour);
        ref.outtextxy(x, y, text);
        const bool upwards = direction == gfx::TextDirection::kVertical;
        const int w = upwards ? ref.textheight(text) : ref.textwidth(text);
        const int h = upwards ? ref.textwidth(text) : ref.textheight(text);
        int lit = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) {
                if ((ref.framebuffer().pixel(xx, yy) == colour) != (f.pixel(xx, yy) == colour)) return false;
                lit += ref.framebuffer().pixel(xx, yy) == colour;
            }
        return lit > 0;
    }

    gfx::Graphics graphics_;
    RecordingPort port_;
    std::vector<gfx::Framebuffer> frames_;
    gfx::Framebuffer last_;
    std::unique_ptr<AnalyserState> state_after_;
    int exit_code_ = -1;
};

TEST_F(ScreensTest, WithoutConfigStartsAt378Lpt1And50AndWritesItOnQuit) {
    run("Q");
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(file_bytes(dir_ / "QUOR.CFG"), std::string("\x78\x03\x01\x00\x32\x00", 6));
    ASSERT_EQ(frames_.size(), 1u);
    EXPECT_TRUE(shows_text(frames_[0], 400, 390, "-378h", gfx::kYellow));
    EXPECT_TRUE(shows_text(frames_[0], 400, 420, "-LPT1:", gfx::kYellow));
    EXPECT_TRUE(shows_text(frames_[0], 220, 60, "F1 - Trace Display", gfx::kLightGreen));
}

TEST_F(ScreensTest, MenuKeysChangeTheSettingsAndTheConfigKeepsThem) {
    run("A A P F7 F8 F8 F9 F6 F5");
    EXPECT_EQ(file_bytes(dir_ / "QUOR.CFG"), std::string("\xBC\x03\x02\x00\x32\x00", 6));
    const auto& st = state_after_->settings;
    EXPECT_EQ(st.trigger_delay, 1);
    EXPECT_EQ(st.clock_select, 2);
    EXPECT_EQ(st.clock_polarity, 1);
    EXPECT_EQ(st.trigger_source, 0);
    EXPECT_EQ(st.trigger_polarity, 1);  // Negative after F6, made Positive by the internal trigger
    EXPECT_TRUE(shows_text(last_, 400, 210, "-Positive", gfx::kYellow));
    EXPECT_TRUE(shows_text(last_, 400, 390, "-3BCh", gfx::kYellow));
    EXPECT_TRUE(shows_text(last_, 400, 270, "-10MHz", gfx::kYellow));
    // The analyser port is driven idle before every key, and no other register is ever written.
    EXPECT_GE(std::count(port_.writes.begin(), port_.writes.end(), std::pair<std::uint16_t, std::uint8_t>{0x378, 0}),
              1);
    EXPECT_GE(std::count(port_.writes.begin(), port_.writes.end(), std::pair<std::uint16_t, std::uint8_t>{0x3BC, 0}),
              1);
    for (const auto& w : port_.writes) EXPECT_TRUE(is_quor_register(w.first)) << std::hex << w.first;
    // Quit writes back the control registers read at start-up.
    ASSERT_GE(port_.writes.size(), 3u);
    const std::vector<std::pair<std::uint16_t, std::uint8_t>> restored(port_.writes.end() - 3, port_.writes.end());
    EXPECT_EQ(restored,
              (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x37A, 0x7A}, {0x27A, 0x7A}, {0x3BE, 0xBE}}));
}

// A quit that changes no setting leaves QUOR.CFG as it is (the same file, not a copy put in its place); one
// that changes a setting replaces it. (A file whose bytes differ, as after validation, is written again:
// ConfigFileValuesAreValidatedAtStart.)
TEST_F(ScreensTest, QuitWritesTheConfigOnlyWhenItsBytesChange) {
    const auto inode = [this] {
        struct stat st {};
        return ::stat((dir_ / "QUOR.CFG").c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    run("Q");
    const ino_t first = inode();
    ASSERT_NE(first, ino_t{0});
    run("Q");
    EXPECT_EQ(inode(), first);
    run("A Q");  // the next port
    EXPECT_EQ(file_bytes(dir_ / "QUOR.CFG"), std::string("\x78\x02\x01\x00\x32\x00", 6));
    EXPECT_NE(inode(), first);
}

TEST_F(ScreensTest, ConfigFileValuesAreValidatedAtStart) {
    std::ofstream(dir_ / "QUOR.CFG", std::ios::binary) << std::string("\x00\x04\x09\x00\x00\x00", 6);
    run("F1");
    EXPECT_EQ(file_bytes(dir_ / "QUOR.CFG"), std::string("\x78\x03\x01\x00\x32\x00", 6));
    for (const auto& w : port_.writes) EXPECT_TRUE(is_quor_register(w.first)) << std::hex << w.first;
}

TEST_F(ScreensTest, WaveformsTriggerLineAndSampleNumbers) {
    // Channel 3 high for the view's samples 10 to 19 (i = 11..20), channel 5 hidden.
    run("F1 X", [](Session& s) {
        for (int i = 11; i <= 20; ++i) s.state.samples.set_level(3, s.state.settings.view_position + i - 1, true);
        for (int i = 1; i <= 50; ++i) s.state.samples.set_level(5, s.state.settings.view_position + i - 1, true);
        s.state.channels[4].used = false;
    });
    ASSERT_EQ(frames_.size(), 3u);
    const gfx::Framebuffer& f = frames_[1];  // the timing diagram at 50 samples
    const int high = channel_high_y(3), low = channel_row_y(3);
    EXPECT_EQ(f.pixel(segment_end_x(15, 50) - 5, high), gfx::kLightRed);
    EXPECT_EQ(f.pixel(segment_end_x(15, 50) - 5, low), gfx::kBlack);
    EXPECT_EQ(f.pixel(segment_end_x(5, 50) - 5, low), gfx::kLightGray);
    EXPECT_EQ(f.pixel(segment_end_x(5, 50) - 5, high), gfx::kBlack);
    EXPECT_EQ(f.pixel(segment_end_x(5, 50), low), gfx::kWhite);                         // the end of each segment
    EXPECT_EQ(f.pixel(segment_end_x(10, 50), low + (high - low) / 2), gfx::kLightRed);  // the rising edge
    EXPECT_EQ(count(f, gfx::kLightRed, 130, channel_row_y(5) - 12, 638, channel_row_y(5)), 0);
    // The trigger sample 16 384 is the view's 26th: a yellow line half a sample before its end.
    const int tx = trigger_marker_x(26, 50);
    EXPECT_EQ(f.pixel(tx, 5), gfx::kYellow);
    EXPECT_EQ(f.pixel(tx, 416), gfx::kYellow);
    EXPECT_EQ(count(f, gfx::kYellow, 130, 1, 638, 416), 416);
    // Sample numbers at 50 per screen, none at 100.
    EXPECT_GT(count(f, gfx::kWhite, 119, 420, 639, 464), 100);
    EXPECT_EQ(count(frames_[2], gfx::kWhite, 119, 420, 639, 464), 0);
    EXPECT_TRUE(shows_text(f, 300, kStatusTextY, "TIME/SAMP:25ns", gfx::kLightGreen));
}

// Every sample number is shown whole, its sign too, above the status line: from the
// left edge of the memory (-16384), through the trigger (0), to the last sample at the right edge.
TEST_F(ScreensTest, SampleNumbersShowTheirSign) {
    run("F1 HOME END");
    ASSERT_GE(frames_.size(), 3u);  // the menu, then the diagram before HOME and before END
    const struct {
        const gfx::Framebuffer& frame;
        int i;
        const char* text;
    } cases[] = {{frames_[2], 1, "-16384"},
                 {frames_[2], 2, "-16383"},
                 {frames_[2], 50, "-16335"},
                 {last_, 1, "16333"},
                 {last_, 50, "16382"}};
    for (const auto& c : cases) {
        char six[8];
        std::snprintf(six, sizeof six, "%6s", c.text);
        EXPECT_TRUE(shows_text(c.frame, segment_end_x(c.i, 50), kSampleNumberY, six, gfx::kWhite, gfx::Font::kDefault,
                               1, gfx::TextDirection::kVertical))
            << c.text;
    }
    EXPECT_EQ(count(frames_[2], gfx::kWhite, 119, 465, 639, 479), 0);  // nothing under the status line
}

TEST_F(ScreensTest, EndShowsTheLastSamples) {
    run("F1 END", [](Session& s) { s.state.samples.set_level(1, 32766, true); });
    EXPECT_EQ(state_after_->settings.view_position, 32767 - 50);
    EXPECT_EQ(last_.pixel(segment_end_x(50, 50) - 3, channel_high_y(1)), gfx::kLightRed);
    EXPECT_EQ(last_.pixel(segment_end_x(49, 50) - 3, channel_row_y(1)), gfx::kLightGray);
}

TEST_F(ScreensTest, CursorsAndTheirTime) {
    std::vector<DosKey> keys = *torvex::dos::parse_key_script("F1 X C");
    for (int k = 0; k < 350; ++k) keys.push_back(torvex::dos::plain_key(')'));
    run(keys, {}, false);
    // At 100 per screen C puts the cursors 50 apart; 350 steps of cursor 2 make 400 at 25 ns each.
    EXPECT_TRUE(shows_text(last_, 450, kStatusTextY, "dt:10.000\xE6s", gfx::kLightGreen));
    EXPECT_TRUE(shows_text(last_, 150, kStatusTextY, "CURSOR #2:400", gfx::kLightGreen));
    EXPECT_TRUE(shows_text(last_, 5, kStatusTextY, "CURSOR #1:0", gfx::kLightGreen));
    // Cursor 2 left the view on the right; the view followed it, so its line is the last sample's.
    EXPECT_EQ(last_.pixel(segment_end_x(100, 100), 5), gfx::kLightGreen);
}

TEST_F(ScreensTest, CTwiceHidesTheCursors) {
    run("F1 C C");
    ASSERT_EQ(frames_.size(), 4u);
    EXPECT_EQ(count(frames_[2], gfx::kLightGreen, 130, 1, 638, 416), 2 * 416);
    EXPECT_EQ(count(frames_[3], gfx::kLightGreen, 130, 1, 638, 416), 0);
    EXPECT_TRUE(shows_text(frames_[3], 5, kStatusTextY, "CURSOR #1:0", gfx::kLightGreen));
    EXPECT_TRUE(shows_text(frames_[3], 450, kStatusTextY, "dt:0.000ns", gfx::kLightGreen));
}

TEST_F(ScreensTest, TrigCellCyclesXThen0Then1) {
    run("F4 RIGHT SPACE SPACE SPACE");
    ASSERT_EQ(frames_.size(), 6u);
    // Channel 1's TRIG cell: the cross (its corner pixel is green) or a digit.
    const auto cell = [&](const gfx::Framebuffer& f) {
        if (f.pixel(38, 3) == gfx::kLightGreen) return 'X';
        gfx::Graphics ref;
        ref.settextstyle(gfx::Font::kSmall, gfx::TextDirection::kHorizontal, 4);
        ref.setcolor(gfx::kYellow);
        ref.outtextxy(40, list_text_y(1), "1");
        const bool one = count(ref.framebuffer(), gfx::kYellow, 36, 2, 49, 13) == count(f, gfx::kYellow, 36, 2, 49, 13);
        return one ? '1' : '0';
    };
    std::string seen;
    for (int k = 2; k <= 5; ++k) seen += cell(frames_[static_cast<std::size_t>(k)]);
    EXPECT_EQ(seen, "X01X");
    EXPECT_NE(count(frames_[3], gfx::kYellow, 36, 1, 49, 13), count(frames_[4], gfx::kYellow, 36, 1, 49, 13));
    // The cursor frame is red around the TRIG cell.
    EXPECT_EQ(frames_[2].pixel(35, 1), gfx::kLightRed);
    EXPECT_EQ(frames_[2].pixel(50, 14), gfx::kLightRed);
}

TEST_F(ScreensTest, ChannelNumbersAndTrigDigitsStandWholeBetweenTheGridLines) {
    run("F4 RIGHT SPACE DOWN SPACE SPACE ESC");
    // Every stroke of each number is there in white (none taken by a grid line), and the grid is whole.
    for (int c = 1; c <= kChannelCount; ++c) {
        EXPECT_TRUE(shows_text(last_, 3, list_text_y(c), std::to_string(c), gfx::kWhite, gfx::Font::kSmall, 4)) << c;
        EXPECT_EQ(count(last_, gfx::kLightGray, 0, list_grid_line_y(c), 125, list_grid_line_y(c)), 126) << c;
    }
    for (const auto& [row, digit] : {std::pair{1, "0"}, std::pair{2, "1"}})
        EXPECT_TRUE(shows_text(last_, 40, list_text_y(row), digit, gfx::kYellow, gfx::Font::kSmall, 4)) << row;
    // The column titles stand below the grid's bottom line with a blank row between, and end above y 460.
    EXPECT_EQ(count(last_, gfx::kLightGray, 0, list_grid_line_y(32), 125, list_grid_line_y(32)), 126);
    EXPECT_EQ(count(last_, gfx::kLightGray, 0, list_grid_line_y(32) + 1, 125, list_grid_line_y(32) + 1), 0);
    EXPECT_TRUE(shows_text(last_, 75, kListTitleY, "LABEL", gfx::kLightGray, gfx::Font::kSmall, 5));
    EXPECT_GT(count(last_, gfx::kLightGray, 0, kListTitleY, 69, 459), 100);
}

TEST_F(ScreensTest, LabelEditorRefusesANinthCharacter) {
    run("F4 RIGHT RIGHT RIGHT ENTER A B C D E F G H I ENTER DOWN ENTER x ESC");
    EXPECT_EQ(state_after_->channels[0].label.text(), "ABCDEFGH");
    EXPECT_EQ(state_after_->channels[1].label.text(), "        ");  // ESC keeps the old label
}

TEST_F(ScreensTest, BackspaceLeavesNoTraceOfTheCharacter) {
    const struct {
        const char* script;  // ends with a typed W, and BACKSPACE
        std::size_t w_key;   // the number of keys before the W
        int x, y;            // where the typed line is
    } cases[] = {
        {"S W BACKSPACE", 1, 150, 200},
        {"F4 RIGHT RIGHT RIGHT ENTER W BACKSPACE", 5, 150, 200},
    };
    for (const auto& c : cases) {
        frames_.clear();
        run(c.script);
        ASSERT_GE(frames_.size(), c.w_key + 3);
        const gfx::Framebuffer& before = frames_[c.w_key];
        const gfx::Framebuffer& typed = frames_[c.w_key + 1];
        const gfx::Framebuffer& erased = frames_[c.w_key + 2];
        int differ = 0, typed_differs = 0;
        for (int y = c.y; y < c.y + 50; ++y)
            for (int x = c.x; x < 639; ++x) {
                differ += before.pixel(x, y) != erased.pixel(x, y);
                typed_differs += before.pixel(x, y) != typed.pixel(x, y);
            }
        EXPECT_GT(typed_differs, 0) << c.script;
        EXPECT_EQ(differ, 0) << c.script;
    }
}

TEST_F(ScreensTest, D0AndD1GiveData3) {
    run("F4 RIGHT RIGHT + DOWN + + ESC F2", [](Session& s) {
        for (int c : {1, 2}) s.state.samples.set_level(c, s.state.settings.view_position, true);
    });
    EXPECT_EQ(state_after_->channels[0].type, 1);
    EXPECT_EQ(state_after_->channels[1].type, 2);
    const int y = listing_line_y(1);
    EXPECT_TRUE(shows_text(last_, 292, y, "00000003", gfx::kWhite));
    EXPECT_TRUE(shows_text(last_, 217, y, "00000000", gfx::kWhite));
    EXPECT_TRUE(shows_text(last_, 370, y, "           3", gfx::kWhite));
    EXPECT_TRUE(shows_text(last_, 155, y, "   -25", gfx::kWhite));
    EXPECT_TRUE(shows_text(last_, 292, listing_line_y(2), "00000000", gfx::kWhite));
    EXPECT_EQ(count(last_, gfx::kWhite, 490, 21, 505, 420), 0);  // no character for 3
}

TEST_F(ScreensTest, ListingAtTheEndOfMemoryLeavesLinesEmpty) {
    // The timing diagram at 10 per screen ends at 32 757; the listing then shows up to sample 32 767.
    run("F1 Z Z END ESC F2");
    EXPECT_EQ(state_after_->settings.view_position, 32757);
    EXPECT_TRUE(shows_text(last_, 155, listing_line_y(11), " 16383", gfx::kWhite));
    EXPECT_EQ(count(last_, gfx::kWhite, 155, listing_line_y(12), 505, 420), 0);
}

TEST_F(ScreensTest, SaveAndLoadThroughTheMenu) {
    run("S D A T A ENTER", [](Session& s) {
        s.state.samples.set_level(7, 123, true);
        s.state.channels[6].label.assign("NMI");
    });
    ASSERT_EQ(fs::file_size(dir_ / "DATA.LA"), kDataFileSize);
    frames_.clear();
    run("L D A T A ENTER");
    EXPECT_EQ(state_after_->channels[6].label.text(), "NMI");
    // The channel list shows the loaded label.
    EXPECT_TRUE(shows_text(last_, 75, 13 * 7 - 11, "NMI", gfx::kYellow, gfx::Font::kSmall, 4));
    EXPECT_TRUE(shows_text(last_, 220, 60, "F1 - Trace Display", gfx::kLightGreen));
}

TEST_F(ScreensTest, LoadingAMissingFileShowsTheIoError) {
    run("L N O N E ENTER SPACE");
    ASSERT_EQ(frames_.size(), 8u);
    EXPECT_TRUE(
        shows_text(frames_[6], 200, 200, "I/O error. Operation not complete.", gfx::kLightRed, gfx::Font::kTriplex, 2));
    EXPECT_TRUE(shows_text(frames_[7], 220, 60, "F1 - Trace Display", gfx::kLightGreen));
}

TEST_F(ScreensTest, FailedSaveShowsTheIoErrorAndLeavesNoFile) {
    fs::create_directory(dir_ / "DIR.LA");
    run("S D I R ENTER SPACE");
    ASSERT_GE(frames_.size(), 7u);
    EXPECT_TRUE(
        shows_text(frames_[5], 200, 200, "I/O error. Operation not complete.", gfx::kLightRed, gfx::Font::kTriplex, 2));
    EXPECT_TRUE(shows_text(frames_[6], 220, 60, "F1 - Trace Display", gfx::kLightGreen));
    EXPECT_TRUE(fs::is_directory(dir_ / "DIR.LA"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // with QUOR.CFG; no temporary
}

TEST_F(ScreensTest, EscInTheFileDialogTouchesNoFile) {
    run("S X ESC L Y ESC");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // QUOR.CFG only
}

TEST_F(ScreensTest, GrabWritesAPictureOfTheScreen) {
    run("F1 G");
    const std::string pcx = file_bytes(dir_ / "QUOR_WAV.PCX");
    ASSERT_GT(pcx.size(), 128u);
    EXPECT_EQ(pcx.substr(0, 4), "\x0A\x05\x01\x01");
}

TEST_F(ScreensTest, FailedPictureAndTextWritesShowTheIoErrorAndLeaveNoFile) {
    // A folder where the file should go makes the final rename fail after the data was written.
    fs::create_directory(dir_ / "QUOR_ASS.PCX");
    fs::create_directory(dir_ / "OUT.CAP");
    run("F2 G SPACE S O U T ENTER SPACE");
    ASSERT_EQ(frames_.size(), 10u);
    EXPECT_TRUE(
        shows_text(frames_[2], 200, 200, "I/O error. Operation not complete.", gfx::kLightRed, gfx::Font::kTriplex, 2));
    EXPECT_TRUE(shows_text(frames_[3], 155, 7, "OFFSET  ADDRESS  HEX DATA    DEC DATA   ASCII", gfx::kLightRed));
    // The headings stay inside the frame: nothing red on or beyond its right edge at x 515.
    EXPECT_EQ(count(frames_[3], gfx::kLightRed, 515, 1, 639, 20), 0);
    EXPECT_EQ(frames_[3].pixel(515, 10), gfx::kLightGray);
    EXPECT_TRUE(shows_text(frames_[8], 200, 250, "Press any key to continue.", gfx::kLightRed, gfx::Font::kTriplex, 2));
    EXPECT_TRUE(fs::is_directory(dir_ / "OUT.CAP"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);  // no temporary left
}

TEST_F(ScreensTest, TimingPageSavedToCap) {
    run("F1 S T R ENTER");
    const std::string cap = file_bytes(dir_ / "TR.CAP");
    EXPECT_EQ(cap.substr(0, 22), "QUOR Timing Diagram : ");
    EXPECT_EQ(std::count(cap.begin(), cap.end(), '\n'), kTextPageLines);
}

TEST_F(ScreensTest, PrintingSendsThePageToThePortsPrinterAfterRestoringTheControlRegisters) {
    const fs::path printer = dir_ / "lpt2.txt";
    ::setenv("TORVEX_LPT2", printer.c_str(), 1);
    run("P F2 P", [](Session& s) { s.state.samples.set_level(1, s.state.settings.view_position, true); });
    ::unsetenv("TORVEX_LPT2");
    const std::string text = file_bytes(printer);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kTextPageLines);
    EXPECT_EQ(text.substr(0, 22), "QUOR Timing Diagram : ");
    EXPECT_NE(text.find("\r\n  OFFSET      ADDRESS      HEX DATA      DEC DATA  ASCII\r\n\r\n       -25    00000000"),
              std::string::npos);
    // Before the page the saved control registers go back to the printer ports.
    const std::pair<std::uint16_t, std::uint8_t> restore{0x27A, 0x7A};
    EXPECT_EQ(std::count(port_.writes.begin(), port_.writes.end(), restore), 2);  // print, then quit
}

TEST_F(ScreensTest, PrintJobThatFailsShowsTheIoErrorAndTheScreenComesBack) {
    const struct {
        const char* setting;
        const char* what;
    } cases[] = {
        {"|cat >/dev/null; exit 3", "a print command that fails"},
        {"/dev/full", "a device that takes no more"},
    };
    for (const auto& c : cases) {
        if (std::string_view(c.setting) == "/dev/full" && !fs::exists("/dev/full")) continue;
        ::setenv("TORVEX_LPT1", c.setting, 1);
        frames_.clear();
        run("F2 P SPACE ESC F1 P SPACE");
        ::unsetenv("TORVEX_LPT1");
        // Before each key: menu, listing, error, listing again, menu, timing, error, timing again.
        ASSERT_EQ(frames_.size(), 8u) << c.what;
        EXPECT_TRUE(shows_text(frames_[2], 200, 200, "I/O error. Operation not complete.", gfx::kLightRed,
                               gfx::Font::kTriplex, 2))
            << c.what;
        EXPECT_TRUE(shows_text(frames_[3], 155, 7, "OFFSET  ADDRESS  HEX DATA    DEC DATA   ASCII", gfx::kLightRed))
            << c.what;
        EXPECT_EQ(count(frames_[3], gfx::kLightRed, 200, 200, 600, 270), 0) << c.what;
        EXPECT_TRUE(
            shows_text(frames_[6], 200, 250, "Press any key to continue.", gfx::kLightRed, gfx::Font::kTriplex, 2))
            << c.what;
        EXPECT_TRUE(shows_text(frames_[7], 300, kStatusTextY, "TIME/SAMP:25ns", gfx::kLightGreen)) << c.what;
        EXPECT_EQ(count(frames_[7], gfx::kLightRed, 200, 200, 600, 270), 0) << c.what;
    }
}

TEST_F(ScreensTest, PrinterThatCannotBeOpenedIsSilent) {
    ::setenv("TORVEX_LPT1", (dir_ / "no" / "such" / "printer").c_str(), 1);
    run("F2 P ESC");
    ::unsetenv("TORVEX_LPT1");
    EXPECT_EQ(exit_code_, 0);
    EXPECT_TRUE(shows_text(last_, 220, 60, "F1 - Trace Display", gfx::kLightGreen));
}

}  // namespace
}  // namespace torvex::quor
