// Drawing the viewer and moving its view.
#include "readme/view.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace torvex::readme {

using torvex::dos::DosKey;

ViewAction action_for_key(DosKey key) {
    namespace keys = torvex::dos;
    // Extended keys are settled here by their scan codes, so one can never match the plain ESC or
    // P tests below.
    if (key.extended) {
        static constexpr keys::KeyBinding<ViewAction> kMoves[] = {
            {keys::kKeyHome, ViewAction::home},    {keys::kKeyUp, ViewAction::up},
            {keys::kKeyPgUp, ViewAction::page_up}, {keys::kKeyLeft, ViewAction::left},
            {keys::kKeyRight, ViewAction::right},  {keys::kKeyEnd, ViewAction::end},
            {keys::kKeyDown, ViewAction::down},    {keys::kKeyPgDn, ViewAction::page_down},
        };
        return keys::bound_action(kMoves, key, ViewAction::redraw);
    }
    if (key == keys::kKeyEsc) return ViewAction::quit;
    if (std::toupper(key.code) == 'P') return ViewAction::print;
    return ViewAction::redraw;
}

void apply_action(ViewAction action, ViewState& view, std::size_t line_count) {
    switch (action) {
        case ViewAction::home: view.top = 1; break;
        case ViewAction::up: view.top -= 1; break;
        case ViewAction::page_up: view.top -= kTextRows; break;
        case ViewAction::left: view.column -= 1; break;
        case ViewAction::right: view.column += 1; break;
        // One past the last line is beyond any valid top, so the clamp turns it into the last full
        // page.
        case ViewAction::end: view.top = static_cast<long>(line_count) + 1; break;
        case ViewAction::down: view.top += 1; break;
        case ViewAction::page_down: view.top += kTextRows; break;
        case ViewAction::redraw:
        case ViewAction::print:
        case ViewAction::quit: break;
    }
}

void clamp_view(ViewState& view, std::size_t line_count) {
    // With 100 lines the last top is 78, showing 78 to 100. With 10 lines it is -12, which is why
    // the test against 1 comes second.
    const long last_top = static_cast<long>(line_count) - (kTextRows - 1);
    if (view.top > last_top) view.top = last_top;
    if (view.top < 1) view.top = 1;
    view.column = std::clamp(view.column, 1L, static_cast<long>(kMaxColumn));
}

// The second number is always the top plus 22, even past the end of a short text: 10 lines give
// "Lines (1 to 23) of 10".
std::string position_text(const ViewState& view, std::size_t line_count) {
    char text[80];
    std::snprintf(text, sizeof text, "Lines (%ld to %ld) of %zu", view.top, view.top + kTextRows - 1, line_count);
    return text;
}

namespace {

void limit_to_text_window(TextScreen& screen) {
    screen.set_window(1, 2, kScreenColumns, kScreenRows - 1);
    screen.set_attribute(kTextAttribute);
}

// The row counts from the window's top, so the window must be the whole screen: inside the text
// window go_to would ignore row 25. The bar attribute stays set for the text written next.
void clear_bar(TextScreen& screen, int row) {
    screen.set_attribute(kBarAttribute);
    screen.go_to(1, row);
    screen.clear_to_end_of_line();
}

}  // namespace

void draw_frame(TextScreen& screen) {
    screen.set_window(1, 1, kScreenColumns, kScreenRows);
    screen.set_attribute(kTextAttribute);
    screen.clear_window();
    clear_bar(screen, 1);
    clear_bar(screen, kScreenRows);
    screen.go_to(kTitleColumn, 1);
    screen.write_text(kTitle);
    screen.go_to(kKeyHelpColumn, kScreenRows);
    screen.write_text(kKeyHelp);
    limit_to_text_window(screen);
}

// Needs a clamped view and the title bar already drawn by draw_frame, since only the text rows and
// the bottom bar are written here.
void draw_view(TextScreen& screen, const LineTable& lines, const ViewState& view, std::string_view notice) {
    limit_to_text_window(screen);
    for (int y = 1; y <= kTextRows; ++y) {
        screen.go_to(1, y);
        // Both top and y are 1-based and the table is 0-based: top 1 with y 1 gives index 0.
        const std::size_t line = static_cast<std::size_t>(view.top) + static_cast<std::size_t>(y) - 2;
        // A line that ends left of the view's first column, or a row past the last line, is only
        // blanked.
        if (line < lines.size() && lines[line].size() >= static_cast<std::size_t>(view.column)) {
            std::string_view text = lines[line].substr(static_cast<std::size_t>(view.column) - 1, kTextColumns);
            screen.write_glyphs(text);
        }
        // Clears what the previous view left to the right of a shorter line. After a full 80
        // characters it does nothing.
        screen.clear_to_end_of_line();
    }

    screen.set_window(1, 1, kScreenColumns, kScreenRows);
    screen.set_attribute(kBarAttribute);
    if (!notice.empty()) {
        clear_bar(screen, kScreenRows);
        screen.go_to(kPositionColumn, kScreenRows);
        // At most 78 bytes from column 2 end at column 79, so a long notice cannot wrap and scroll
        // the screen.
        screen.write_glyphs(notice.substr(0, kScreenColumns - kPositionColumn));
    } else {
        // The text is followed by blanks up to the key help, which is written again: a shorter text never
        // leaves digits of a longer one behind, and a long one (five-digit numbers) never eats the arrows.
        std::string text = position_text(view, lines.size());
        // The 33 characters fill columns 2 to 34, so the key help lands on column 35 without
        // another go_to.
        text.resize(static_cast<std::size_t>(kKeyHelpColumn - kPositionColumn), ' ');
        screen.go_to(kPositionColumn, kScreenRows);
        screen.write_glyphs(text);
        screen.write_glyphs(kKeyHelp);
    }
    limit_to_text_window(screen);
}

}  // namespace torvex::readme
