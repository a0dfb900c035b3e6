// Pixel positions of the timing diagram, the channel list, the channel editor and the listing, as plain
// functions and named constants on the 640 x 480 screen.
#pragma once

#include <cstdint>

namespace torvex::quor {

// A rectangle by its corner pixels, both included.
struct Box {
    int left, top, right, bottom;
};

// The screens draw right of the channel list; the strip under the list's titles is theirs too.
inline constexpr Box kWorkArea{126, 0, 639, 479};
inline constexpr Box kWorkStripUnderList{0, 460, 150, 479};

// Timing diagram: channel c (1..32) sits on row 13c (low level), its high level ten pixels above.
constexpr int channel_row_y(int channel) {
    return 13 * channel;
}
constexpr int channel_high_y(int channel) {
    return channel_row_y(channel) - 10;
}
constexpr int level_y(int channel, bool high) {
    return high ? channel_high_y(channel) : channel_row_y(channel);
}
constexpr int pixels_per_sample(int samples_per_screen) {
    return 500 / samples_per_screen;
}
// Sample p + i - 1 (i = 1..n) is the segment that ends at this x.
constexpr int segment_end_x(int i, int samples_per_screen) {
    return 130 + pixels_per_sample(samples_per_screen) * i;
}
constexpr int trigger_marker_x(int i, int samples_per_screen) {
    return segment_end_x(i, samples_per_screen) - pixels_per_sample(samples_per_screen) / 2;
}
inline constexpr int kMarkerTop = 1, kMarkerBottom = 416;
// The sample numbers are six places of the 8x8 font written upwards, 48 pixels: from just below the
// waveforms (whose lowest row is 416) to just above the status line's frame at 465. Started at 420 their
// first place, the minus sign of -10000 to -16384, would lie under the status line.
inline constexpr int kSampleNumberY = 417;
inline constexpr int kSampleNumberBottom = 464;
inline constexpr int kStatusTextY = 469;
inline constexpr int kStatusDividers[] = {145, 295, 445, 555};

// Channel list: columns CH#, USED, TRIG, TYPE, LABEL between these x positions.
inline constexpr int kListColumnX[] = {0, 20, 35, 50, 70, 125};
// The area the whole list is drawn in, its titles included.
inline constexpr Box kListArea{0, 0, 125, 459};
constexpr int list_grid_line_y(int k) {
    return 13 * k + 1;
}  // k = 0..32
// The column lines run from the top grid line to just above the bottom one, which is drawn across them.
inline constexpr int kListColumnLineTop = list_grid_line_y(0);
inline constexpr int kListColumnLineBottom = list_grid_line_y(32) - 1;
constexpr int list_row_top(int row) {
    return 13 * row - 12;
}
constexpr int list_row_bottom(int row) {
    return 13 * row + 1;
}
// The texts of a row (channel number, TRIG digit, type, label): stroked text has its capitals' tops at
// its y, so at the grid line itself (13 row - 12) the line drawn over it would take the top stroke away
// (7 reads as /, 0 as U); one pixel lower they stand whole inside the row.
constexpr int list_text_y(int row) {
    return list_row_top(row) + 1;
}
// The USED and TRIG crosses (and the blank cells that take them away) stand a pixel lower still.
constexpr int list_cell_y(int row) {
    return list_row_top(row) + 2;
}
inline constexpr int kListNumberX = 3;
inline constexpr int kListUsedX = 23;
inline constexpr int kListTrigX = 38;
inline constexpr int kListTrigDigitX = 40;
inline constexpr int kListTypeX = 52;
inline constexpr int kListLabelX = 75;
// The cells' sizes: the crosses are square, the type and label blanks as high and as wide as their text.
inline constexpr int kListCellHeight = 11;
inline constexpr int kListCrossWidth = 11;
inline constexpr int kListTypeWidth = 17;
inline constexpr int kListLabelWidth = 50;
// The column titles below the grid: their letters' tops at this y stand clear of the grid's bottom line
// (y 417) instead of being crossed by it, and the longest title still ends above the key area at 460.
inline constexpr int kListTitleY = list_grid_line_y(32) + 2;
// CH#, USED, TRIG and TYPE stand upright at the left of their columns; LABEL over the labels.
inline constexpr int kListTitleX[] = {1, 20, 35, 50, kListLabelX};

// Channel editor (F4): its help right of the list, one line at each of these y, all from one x.
inline constexpr int kEditorTextX = 150;
inline constexpr int kEditorHelpY[] = {30, 100, 150, 200, 250, 275, 300, 400};
// Label entry: the typed line, cleared from at most this x to the right, and the prompt under it.
inline constexpr int kLabelEntryY = 200;
inline constexpr Box kLabelEntryClear{350, 200, 550, 250};
inline constexpr int kLabelPromptY = 300;

// Listing (F2): a frame with a heading row over five columns: offset, address, hexadecimal data,
// decimal data and ASCII.
inline constexpr Box kListingFrame{150, 1, 515, 425};
inline constexpr int kListingHeadingLineY = 20;
inline constexpr int kListingColumnLineX[] = {210, 285, 360, 470};
inline constexpr int kListingHeadingX = 155;
inline constexpr int kListingHeadingY = 7;
// Each column's values start at text_x; a bar of its own from clear_left to clear_right, inside the
// column's lines, takes the old ones away.
struct ListingField {
    int text_x;
    int clear_left;
    int clear_right;
};
enum ListingColumn { kOffsetColumn, kAddressColumn, kHexColumn, kDecimalColumn, kAsciiColumn };
inline constexpr ListingField kListingFields[] = {
    {155, 155, 209}, {217, 215, 280}, {292, 290, 355}, {370, 365, 465}, {490, 490, 505}};
inline constexpr int kListingClearTop = kListingHeadingLineY + 1;
inline constexpr int kListingClearBottom = 420;
// Line i (1..39) of values at this y.
inline constexpr int kListingLines = 39;
constexpr int listing_line_y(int i) {
    return 10 * i + 15;
}
// The key help under the frame: three columns of up to three lines.
inline constexpr int kListingHelpX[] = {150, 350, 500};
inline constexpr int kListingHelpY[] = {430, 445, 460};

}  // namespace torvex::quor
