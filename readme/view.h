// The viewer's screen: the frame, the text window over lines t.., columns c.., the status bar, and
// what each key does to the view.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dos/key_codes.h"
#include "readme/line_table.h"
#include "readme/screen/text_screen.h"

namespace torvex::readme {

inline constexpr int kTextRows = 23;  // screen rows 2..24
inline constexpr int kTextColumns = kScreenColumns;
inline constexpr int kMaxColumn = 255;
inline constexpr std::uint8_t kTextAttribute = make_attribute(colour::kWhite, colour::kBlue);
inline constexpr std::uint8_t kBarAttribute = make_attribute(colour::kWhite, colour::kLightGrey);
inline constexpr std::string_view kTitle = "ReadMe Version 1.3";
inline constexpr int kTitleColumn = 8;
inline constexpr int kPositionColumn = 2;
inline constexpr int kKeyHelpColumn = 35;
// Down, up, left and right arrows of code page 437, then the key help.
inline constexpr std::string_view kKeyHelp = "\x19\x18\x1b\x1a PgUp/Dn  Home/End   P-Print    ESC-Quit";

// Top line t and first column c, both 1-based.
struct ViewState {
    long top = 1;
    long column = 1;
    friend bool operator==(const ViewState&, const ViewState&) = default;
};

enum class ViewAction { redraw, home, up, page_up, left, right, end, down, page_down, print, quit };

// The key as read: an extended key by its scan code, a plain key upper-cased.
ViewAction action_for_key(torvex::dos::DosKey key);

// Moves the view for the action (print, quit and redraw leave it alone); the clamp comes after.
void apply_action(ViewAction action, ViewState& view, std::size_t line_count);

// t no further than n - 22 and at least 1; c within 1..255.
void clamp_view(ViewState& view, std::size_t line_count);

// "Lines (t to t+22) of n"
std::string position_text(const ViewState& view, std::size_t line_count);

// Clears the screen blue, draws the grey bars with the title and the key help, and leaves output
// limited to the text window (rows 2..24).
void draw_frame(TextScreen& screen);

// Draws the 23 text rows and the status bar. A non-empty notice takes the status bar's place (the
// key help is restored on the next draw without one). Leaves output limited to the text window.
void draw_view(TextScreen& screen, const LineTable& lines, const ViewState& view, std::string_view notice = {});

}  // namespace torvex::readme
