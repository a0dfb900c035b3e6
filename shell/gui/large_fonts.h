// Large-font mode: chosen once, as the main window is made, from the system font's character height on
// the screen. In it the grid takes explicit fonts and shorter rows (six whole rows fit where five did),
// and the messages window a fixed font of its own.
#pragma once

#include <QFont>

namespace torvex::shell::gui {

// A system font whose characters are higher than this (pixels) selects large-font mode.
inline constexpr int kLargeSystemFontHeight = 16;
inline constexpr int kLargeFontRowHeight = 27;  // pixels, a grid row in large-font mode

bool system_font_is_large();

// "HELVETICA", 16 pixels high, weight 600, its characters `width` pixels wide on average: 7 for the
// grid's labels, button and file field, 6 for its list boxes.
QFont grid_font(int width);
inline constexpr int kGridTextWidth = 7;
inline constexpr int kGridListWidth = 6;

// "COURIER", 11 pixels high, weight 600: the messages window's.
QFont messages_font();

}  // namespace torvex::shell::gui
