// Pixel positions of the timing diagram, the channel list and the listing, as plain functions.
#pragma once

#include <cstdint>

namespace torvex::quor {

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
inline constexpr int kSampleNumberY = 420;
inline constexpr int kStatusTextY = 469;
inline constexpr int kStatusDividers[] = {145, 295, 445, 555};

// Channel list: columns CH#, USED, TRIG, TYPE, LABEL between these x positions.
inline constexpr int kListColumnX[] = {0, 20, 35, 50, 70, 125};
constexpr int list_grid_line_y(int k) {
    return 13 * k + 1;
}  // k = 0..32
constexpr int list_row_top(int row) {
    return 13 * row - 12;
}
constexpr int list_row_bottom(int row) {
    return 13 * row + 1;
}
// The channel number and the TRIG digit: stroked text has its capitals' tops at its y, so at the grid
// line itself (13 row - 12) the line drawn over it would take the top stroke away (7 reads as /, 0 as
// U); one pixel lower, like the labels, they stand whole inside the row.
constexpr int list_digit_y(int row) {
    return list_row_top(row) + 1;
}
// The column titles below the grid: their letters' tops at this y stand clear of the grid's bottom line
// (y 417) instead of being crossed by it, and the longest title still ends above the key area at 460.
inline constexpr int kListTitleY = list_grid_line_y(32) + 2;

// Listing: line i (1..39) at this y.
inline constexpr int kListingLines = 39;
constexpr int listing_line_y(int i) {
    return 10 * i + 15;
}

}  // namespace torvex::quor
