// The scrolling rules of the configuration grid and of the board UES display, as plain functions of
// the scroll event and the current position, so they are tested without a window.
#pragma once

#include <optional>

namespace torvex::shell {

enum class ScrollEvent { line_up, line_down, page_up, page_down, thumb_released, top, bottom, thumb_dragged };

inline constexpr int kGridRowHeight = 30;     // pixels
inline constexpr int kChipRowHeight = 46;     // pixels, one row of the board UES display
inline constexpr int kMaxChipRowsShown = 30;  // the board UES display shows at most this many devices

// Rows that fit a pane of `pane_height` pixels (integer division).
int visible_rows(int pane_height, int row_height);

// The grid's row slots: one for each whole row that fits the pane, at least one, at most the row count.
// The grid has a scroll bar exactly when the rows are more than its slots.
int grid_slot_count(int row_count, int visible);

// The grid's scroll range maximum for `row_count` rows in `slots` slots: row_count - slots, at least 0.
int grid_scroll_maximum(int row_count, int slots);

// The rows a page moves: the slots less one, so the row at the page's edge stays in view; at least one.
int grid_page_rows(int slots);

// The new first-row offset t (first shown row minus 1) after `event` from `t`; `thumb` is where the
// thumb was released. nullopt: nothing moves (a drag, or a target that would leave a slot without a
// row).
std::optional<int> grid_scroll_target(int t, ScrollEvent event, int thumb, int row_count, int slots);

// The board UES display: pixel offsets. Maximum (rows - visible) x 46; a step is a row, a page the
// pane's height; a target at rows x 46 - 138 or more leaves the position unchanged (nullopt).
int chip_scroll_maximum(int rows, int pane_height);
std::optional<int> chip_scroll_target(int position, ScrollEvent event, int thumb, int rows, int pane_height);

}  // namespace torvex::shell
