// The in-memory text screen: windowed output, cursor movement, clearing and scrolling.
#include "readme/screen/text_screen.h"

#include <algorithm>

namespace torvex::readme {

// The window and the attribute are set first, because clear_window fills that window with that
// attribute; it also homes the cursor.
void TextScreen::reset() {
    window_ = TextWindow{};
    attribute_ = kStartAttribute;
    cursor_shape_ = kNormalCursor;
    clear_window();
}

void TextScreen::set_window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right || top > bottom) return;
    window_ = TextWindow{left, top, right, bottom};
    x_ = 1;
    y_ = 1;
}

void TextScreen::set_text_colour(int foreground) {
    attribute_ = make_attribute(foreground, background_of(attribute_));
}

void TextScreen::set_text_background(int background) {
    attribute_ = make_attribute(foreground_of(attribute_), background);
}

void TextScreen::go_to(int x, int y) {
    if (x < 1 || y < 1 || x > window_.width() || y > window_.height()) return;
    x_ = x;
    y_ = y;
}

// Takes screen coordinates, while x_ and y_ are window-relative, so callers convert first.
void TextScreen::blank(int left, int right, int row) {
    for (int column = left; column <= right; ++column) cells_[index(column, row)] = Cell{' ', attribute_};
}

void TextScreen::clear_window() {
    for (int row = window_.top; row <= window_.bottom; ++row) blank(window_.left, window_.right, row);
    x_ = 1;
    y_ = 1;
}

void TextScreen::clear_to_end_of_line() {
    // After a write has filled the row, x_ is one past the width (81 of 80) and nothing is left to
    // blank.
    if (x_ > window_.width()) return;
    blank(window_.left + x_ - 1, window_.right, window_.top + y_ - 1);
}

void TextScreen::scroll_window_up() {
    // Rows are copied from the top down, so each is read before it is overwritten. Cells outside
    // the window stay, and a one-row window is just blanked.
    for (int row = window_.top; row < window_.bottom; ++row) {
        std::copy_n(&cells_[index(window_.left, row + 1)], window_.width(), &cells_[index(window_.left, row)]);
    }
    blank(window_.left, window_.right, window_.bottom);
}

// x_ is kept, so a line feed without a carriage return goes on in the same column.
void TextScreen::line_feed() {
    if (y_ < window_.height()) {
        ++y_;
    } else {
        scroll_window_up();
    }
}

void TextScreen::put_glyph(std::uint8_t character) {
    if (x_ > window_.width()) {
        x_ = 1;
        line_feed();
    }
    // In a window whose top is 2, y_ 1 lands on screen row 2 + 1 - 1 = 2.
    cells_[index(window_.left + x_ - 1, window_.top + y_ - 1)] = Cell{character, attribute_};
    ++x_;
}

void TextScreen::write_text(std::string_view text) {
    for (char byte : text) {
        switch (byte) {
            case '\r': x_ = 1; break;
            case '\n': line_feed(); break;
            case '\b':
                // Steps back without erasing the cell, and stops at the window's left edge.
                if (x_ > 1) --x_;
                break;
            case '\a': break;
            default: put_glyph(static_cast<std::uint8_t>(byte));
        }
    }
}

void TextScreen::write_glyphs(std::string_view text) {
    for (char byte : text) put_glyph(static_cast<std::uint8_t>(byte));
}

std::string TextScreen::row_text(int row) const {
    return row_text(row, 1, kScreenColumns);
}

std::string TextScreen::row_text(int row, int first, int count) const {
    std::string text;
    // Cut at the screen's right edge: first 75 with count 10 gives 6 bytes. first must be at least
    // 1 and row within 1 to 25.
    for (int column = first; column < first + count && column <= kScreenColumns; ++column)
        text.push_back(static_cast<char>(cell(column, row).character));
    return text;
}

}  // namespace torvex::readme
