// Drawing the text-screen model with ncurses, and reading keys.
#include "readme/present/curses_terminal.h"

// The wide-character calls (cchar_t, mvadd_wch) show code page 437 as Unicode.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <langinfo.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "readme/present/curses_keys.h"
#include "readme/screen/cp437.h"

namespace torvex::readme {
namespace {

// PC colour numbers 0..7 (black, blue, green, cyan, red, magenta, brown, light grey) as curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Without a UTF-8 locale only ASCII and the line-drawing set can be shown.
chtype narrow_glyph(std::uint8_t byte) {
    switch (byte) {
        case 0x18: return ACS_UARROW;
        case 0x19: return ACS_DARROW;
        case 0x1A: return ACS_RARROW;
        case 0x1B: return ACS_LARROW;
        case 0xB3: return ACS_VLINE;
        case 0xC4: return ACS_HLINE;
        case 0xDB: return ACS_BLOCK;
        case 0x00: return ' ';
        default: return (byte >= 0x20 && byte < 0x7F) ? byte : '?';
    }
}

}  // namespace

CursesTerminal::CursesTerminal() {
    const char* codeset = nl_langinfo(CODESET);
    utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    initscr();
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    if (has_colors()) {
        start_color();
        colours_ = true;
        bright_colours_ = COLORS >= 16;
    }
}

CursesTerminal::~CursesTerminal() {
    draw_held();
    curs_set(1);
    endwin();
}

int CursesTerminal::attributes_for(std::uint8_t attribute) {
    const int foreground = foreground_of(attribute);
    const int background = background_of(attribute) & 0x07;  // bit 7 of an attribute is blink, not colour
    // Without colours the grey bars stand out in reverse video and the text stays plain.
    if (!colours_) return background == colour::kLightGrey ? A_REVERSE : A_NORMAL;
    short foreground_colour = kCursesColour[foreground & 0x07];
    int extra = A_NORMAL;
    if (foreground & 0x08) {
        if (bright_colours_) {
            foreground_colour = static_cast<short>(foreground_colour + 8);
        } else {
            extra = A_BOLD;
        }
    }
    const std::uint8_t key = static_cast<std::uint8_t>(attribute & 0x7F);
    auto found = pairs_.find(key);
    if (found == pairs_.end()) {
        if (next_pair_ >= COLOR_PAIRS) return extra;
        init_pair(next_pair_, foreground_colour, kCursesColour[background]);
        found = pairs_.emplace(key, next_pair_++).first;
    }
    return static_cast<int>(COLOR_PAIR(found->second)) | extra;
}

void CursesTerminal::show(const TextScreen& screen) {
    shown_ = screen;
    if (pacing_.draw_now(FramePacing::Clock::now())) draw();
}

void CursesTerminal::draw_held() {
    if (pacing_.draw_held(FramePacing::Clock::now())) draw();
}

void CursesTerminal::draw_too_small(int columns, int rows) {
    erase();
    char text[120];
    std::snprintf(text, sizeof text, "readme needs 80 x 25; this terminal is %d x %d.", columns, rows);
    mvaddnstr(0, 0, text, columns);
    mvaddnstr(1, 0, "Enlarge it, or press ESC to quit.", columns);
    refresh();
}

void CursesTerminal::draw() {
    int rows = 0, columns = 0;
    getmaxyx(stdscr, rows, columns);
    if (rows < kScreenRows || columns < kScreenColumns) {
        draw_too_small(columns, rows);
        return;
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = shown_.cell(column, row);
            const int attributes = attributes_for(cell.attribute);
            if (utf8_) {
                wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.character)), 0};
                cchar_t shown{};
                setcchar(&shown, glyph, static_cast<attr_t>(attributes & ~A_COLOR),
                         static_cast<short>(PAIR_NUMBER(attributes)), nullptr);
                mvadd_wch(row - 1, column - 1, &shown);
            } else {
                mvaddch(row - 1, column - 1, narrow_glyph(cell.character) | static_cast<chtype>(attributes));
            }
        }
    }
    const TextWindow& window = shown_.window();
    const int cursor_column = std::min(window.left + shown_.cursor_x() - 1, kScreenColumns);
    move(window.top + shown_.cursor_y() - 2, cursor_column - 1);
    curs_set(shown_.cursor_shape().hidden() ? 0 : 1);
    refresh();
}

std::optional<torvex::dos::DosKey> CursesTerminal::read_key() {
    draw_held();
    for (;;) {
        const int key = getch();
        if (key == KEY_RESIZE) {
            // Cells beyond the 80 x 25 (or the too-small notice) must not keep what the old size showed.
            erase();
            draw();
            continue;
        }
        // A blocking read gives ERR only when the terminal is gone.
        if (key == ERR) return std::nullopt;
        if (key == 27) return key_after_escape();
        if (std::optional<torvex::dos::DosKey> dos_key = dos_key_from_curses(key)) return dos_key;
    }
}

// ESC alone is ESC. Bytes that follow it at once (Alt+key, or a sequence curses has no name for) make one
// key of their own: Alt+x must not quit the viewer.
torvex::dos::DosKey CursesTerminal::key_after_escape() {
    nodelay(stdscr, TRUE);
    const int next = getch();
    if (next != ERR && starts_escape_sequence(next)) {
        for (int read = 0; read < kLongestEscapeSequence; ++read) {
            const int byte = getch();
            if (byte == ERR || ends_escape_sequence(byte)) break;
        }
    }
    nodelay(stdscr, FALSE);
    return next == ERR ? torvex::dos::kKeyEsc : dos_key_after_escape(next);
}

bool CursesTerminal::key_waiting() {
    draw_held();
    nodelay(stdscr, TRUE);
    const int key = getch();
    nodelay(stdscr, FALSE);
    if (key == ERR) return false;
    ungetch(key);
    return true;
}

}  // namespace torvex::readme
