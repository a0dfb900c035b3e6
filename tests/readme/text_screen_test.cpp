// The text-screen layer: windowed output, the last row that does not scroll, clearing, the cursor.
#include <gtest/gtest.h>

#include <sstream>

#include "readme/screen/cp437.h"
#include "readme/screen/screen_dump.h"
#include "readme/screen/text_screen.h"

namespace torvex::readme {
namespace {

// Drives a TextScreen through its output and cursor calls and reads the result back as rows, cells
// and attributes. Two sets of coordinates meet here, both starting at 1: go_to, cursor_x and
// cursor_y count from the window's corner, while row_text and cell count from the screen's. An
// attribute, once set, colours the output that follows, with the foreground in the low four bits
// and the background above them. The last two tests cover the way out, from code page 437 bytes to
// Unicode text.
TEST(TextScreen, StartsClearedInStartColours) {
    TextScreen screen;
    screen.set_attribute(make_attribute(colour::kYellow, colour::kRed));
    screen.write_text("dirt");
    screen.set_cursor_shape(kHiddenCursor);
    screen.reset();
    for (const Cell& cell : screen.cells()) EXPECT_EQ(cell, (Cell{' ', kStartAttribute}));
    EXPECT_EQ(screen.cursor_shape(), kNormalCursor);
    EXPECT_EQ(screen.window(), TextWindow{});
    EXPECT_EQ(kStartAttribute, 7);
}

// Eight characters fill the five columns of the first row and wrap, leaving "fgh" on the second.
// The cursor then stands at 4, 2 in the window, which is column 14, row 4 of the screen.
TEST(TextScreen, WindowLimitsOutputAndWrapsInsideIt) {
    TextScreen screen;
    screen.set_window(11, 3, 15, 4);  // 5 x 2
    screen.set_attribute(make_attribute(colour::kWhite, colour::kBlue));
    screen.write_glyphs("abcdefgh");
    EXPECT_EQ(screen.row_text(3, 10, 7), " abcde ");
    EXPECT_EQ(screen.row_text(4, 10, 7), " fgh   ");
    EXPECT_EQ(screen.cell(11, 3).attribute, 0x1F);
    EXPECT_EQ(screen.cell(10, 3).attribute, kStartAttribute);
    EXPECT_EQ(screen.cursor_x(), 4);
    EXPECT_EQ(screen.cursor_y(), 2);
}

// The window has 23 rows, so its rows 22 and 23 are screen rows 23 and 24. The 80th x leaves the
// cursor past the edge, and the wrap with its scroll waits until "y" arrives.
TEST(TextScreen, FullLastRowDoesNotScrollButTheNextCharacterDoes) {
    TextScreen screen;
    screen.set_window(1, 2, 80, 24);
    screen.go_to(1, 22);
    screen.write_glyphs("row 22");
    screen.go_to(1, 23);
    const std::string full(80, 'x');
    screen.write_glyphs(full);
    EXPECT_EQ(screen.row_text(24), full);
    EXPECT_EQ(screen.row_text(23).substr(0, 6), "row 22");
    screen.clear_to_end_of_line();  // the cursor stands past the edge: nothing to clear
    EXPECT_EQ(screen.row_text(24), full);

    screen.write_glyphs("y");
    EXPECT_EQ(screen.row_text(22).substr(0, 6), "row 22");  // scrolled up by one
    EXPECT_EQ(screen.row_text(23), full);
    EXPECT_EQ(screen.row_text(24), "y" + std::string(79, ' '));
    EXPECT_EQ(screen.row_text(1), std::string(80, ' '));  // outside the window
    EXPECT_EQ(screen.row_text(25), std::string(80, ' '));
}

// X overwrites a after the carriage return. The line feed then leads to row 2, column 2, where d
// replaces c after the backspace, and the bell leaves no cell.
TEST(TextScreen, ControlCharactersActInTextButAreCellsInGlyphs) {
    TextScreen screen;
    screen.write_text("ab\rX\nc\bd\a");
    EXPECT_EQ(screen.row_text(1, 1, 3), "Xb ");
    EXPECT_EQ(screen.row_text(2, 1, 3), " d ");  // line feed keeps the column, backspace steps back

    TextScreen glyphs;
    // The explicit length of 6 keeps the zero byte and the z behind it, where a plain literal
    // would end at the zero.
    glyphs.write_glyphs(std::string("a\r\n\b\0z", 6));
    EXPECT_EQ(glyphs.row_text(1, 1, 6), std::string("a\r\n\b\0z", 6));
    EXPECT_EQ(glyphs.cursor_y(), 1);
}

TEST(TextScreen, ClearToEndOfLineStopsAtWindowEdge) {
    TextScreen screen;
    screen.write_glyphs(std::string(80, '#'));
    screen.set_window(5, 1, 20, 10);
    screen.set_attribute(make_attribute(colour::kWhite, colour::kLightGrey));
    // Window column 3 is screen column 7, so the 14 cells from 7 to 20 are cleared in the current
    // attribute.
    screen.go_to(3, 1);
    screen.clear_to_end_of_line();
    EXPECT_EQ(screen.row_text(1, 1, 22), "######" + std::string(14, ' ') + "##");
    EXPECT_EQ(screen.cell(7, 1).attribute, 0x7F);
    EXPECT_EQ(screen.cell(6, 1).attribute, kStartAttribute);
    EXPECT_EQ(screen.cursor_x(), 3);
}

TEST(TextScreen, InvalidPlacesAreIgnored) {
    TextScreen screen;
    screen.set_window(1, 2, 80, 24);
    screen.go_to(5, 6);
    // The window is 80 by 23, so row 24 is already outside it although the screen has 25 rows.
    for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 24}, {-3, 5}}) {
        screen.go_to(x, y);
        EXPECT_EQ(screen.cursor_x(), 5) << x << "," << y;
        EXPECT_EQ(screen.cursor_y(), 6) << x << "," << y;
    }
    for (auto w :
         {TextWindow{0, 1, 80, 25}, TextWindow{1, 1, 81, 25}, TextWindow{10, 5, 9, 6}, TextWindow{1, 7, 80, 6}}) {
        screen.set_window(w.left, w.top, w.right, w.bottom);
        EXPECT_EQ(screen.window(), (TextWindow{1, 2, 80, 24}));
    }
}

TEST(TextScreen, CursorShapeBitFiveHides) {
    EXPECT_TRUE(kHiddenCursor.hidden());
    EXPECT_FALSE(kNormalCursor.hidden());
    EXPECT_EQ(kHiddenCursor.start, 0x20);
    EXPECT_EQ(kNormalCursor, (CursorShape{0x0B, 0x0C}));
    EXPECT_TRUE((CursorShape{0x2B, 0x0C}).hidden());
}

TEST(Cp437, ArrowsAndUpperHalfMapToTheirCharacters) {
    struct Case {
        std::uint8_t byte;
        char32_t unicode;
    };
    const Case cases[] = {{25, U'\u2193'},   {24, U'\u2191'},   {27, U'\u2190'},   {26, U'\u2192'},   {0, U' '},
                          {'A', U'A'},       {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
                          {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}, {9, U'\u25CB'}};
    for (const Case& c : cases) EXPECT_EQ(cp437_to_unicode(c.byte), c.unicode) << int(c.byte);
}

TEST(ScreenDump, TwentyFiveRowsOfEightyInUtf8) {
    TextScreen screen;
    screen.go_to(35, 25);
    // Four arrows and five further characters take 9 cells from column 35, which leaves 37 blanks.
    // In the dump an arrow is three bytes long, so columns and bytes differ there.
    screen.write_glyphs("\x19\x18\x1b\x1a PgUp");
    std::ostringstream out;
    write_screen_dump(screen, out);
    std::istringstream lines(out.str());
    std::string line;
    int rows = 0;
    std::string last;
    while (std::getline(lines, line)) {
        ++rows;
        last = line;
    }
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(last, std::string(34, ' ') + "\u2193\u2191\u2190\u2192 PgUp" + std::string(80 - 34 - 9, ' '));
    EXPECT_EQ(screen.cell(35, 25).character, 25);  // the cell keeps the PC character itself
}

}  // namespace
}  // namespace torvex::readme
