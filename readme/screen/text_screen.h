// The 80 x 25 colour text screen kept in memory: cells of a character and an attribute, an output
// window, the cursor and its shape. Presenters only show it; tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace torvex::readme {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// The sixteen text colours, by their attribute numbers.
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
}  // namespace colour

// attribute = foreground + 16 x background
constexpr std::uint8_t make_attribute(int foreground, int background) {
    return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x0F) << 4));
}
constexpr int foreground_of(std::uint8_t attribute) {
    return attribute & 0x0F;
}
constexpr int background_of(std::uint8_t attribute) {
    return attribute >> 4;
}

// The colours a text screen has when a program starts: light grey on black.
inline constexpr std::uint8_t kStartAttribute = make_attribute(colour::kLightGrey, colour::kBlack);

struct Cell {
    std::uint8_t character = ' ';  // a code page 437 character, kept as the byte
    std::uint8_t attribute = kStartAttribute;

    friend bool operator==(const Cell&, const Cell&) = default;
};

// Scan lines of the text cursor; bit 5 of the start line hides it.
struct CursorShape {
    std::uint8_t start = 0x0B;
    std::uint8_t end = 0x0C;

    constexpr bool hidden() const { return (start & 0x20) != 0; }
    friend bool operator==(const CursorShape&, const CursorShape&) = default;
};
inline constexpr CursorShape kNormalCursor{0x0B, 0x0C};
inline constexpr CursorShape kHiddenCursor{0x20, 0x00};

// The output window in screen coordinates, 1-based and inclusive.
struct TextWindow {
    int left = 1;
    int top = 1;
    int right = kScreenColumns;
    int bottom = kScreenRows;

    constexpr int width() const { return right - left + 1; }
    constexpr int height() const { return bottom - top + 1; }
    friend bool operator==(const TextWindow&, const TextWindow&) = default;
};

class TextScreen {
public:
    TextScreen() { reset(); }

    // 80 x 25 colour text mode as a program finds it: cleared in the start colours, the whole screen as
    // the window, the cursor at the top left in its normal shape.
    void reset();

    // Limits output to the rectangle (screen coordinates); a rectangle off the screen or inside out is
    // ignored. The cursor goes to the window's top left.
    void set_window(int left, int top, int right, int bottom);
    const TextWindow& window() const { return window_; }

    void set_text_colour(int foreground);
    void set_text_background(int background);
    void set_attribute(std::uint8_t attribute) { attribute_ = attribute; }
    std::uint8_t attribute() const { return attribute_; }

    // Cursor inside the window, 1-based; a place outside the window is ignored.
    void go_to(int x, int y);
    int cursor_x() const { return x_; }
    int cursor_y() const { return y_; }

    // Fills the window with blanks in the current attribute and puts the cursor at its top left.
    void clear_window();
    // Blanks from the cursor to the window's right edge in the current attribute; the cursor stays.
    void clear_to_end_of_line();

    // Writes text at the cursor. Carriage return, line feed, backspace and bell act as on the DOS
    // console; every other byte is a character cell.
    void write_text(std::string_view text);
    // Writes every byte as a character cell (file contents: a control byte never moves the cursor).
    void write_glyphs(std::string_view text);

    void set_cursor_shape(CursorShape shape) { cursor_shape_ = shape; }
    CursorShape cursor_shape() const { return cursor_shape_; }

    // Screen coordinates, 1-based.
    const Cell& cell(int column, int row) const { return cells_[index(column, row)]; }
    std::span<const Cell> cells() const { return cells_; }
    // The characters of one screen row (80 bytes).
    std::string row_text(int row) const;
    // Characters of a row from column first, count of them.
    std::string row_text(int row, int first, int count) const;

private:
    static constexpr std::size_t index(int column, int row) {
        return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
    }
    void put_glyph(std::uint8_t character);
    void line_feed();
    void scroll_window_up();
    void blank(int left, int right, int row);

    std::array<Cell, kScreenColumns * kScreenRows> cells_{};
    TextWindow window_{};
    std::uint8_t attribute_ = kStartAttribute;
    // Window-relative. x_ may stand one past the right edge after a write filled the row: the wrap (and
    // on the last row the scroll) waits for the next character, so a full last row never scrolls.
    int x_ = 1;
    int y_ = 1;
    CursorShape cursor_shape_ = kNormalCursor;
};

}  // namespace torvex::readme
