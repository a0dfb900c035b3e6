// Scrolling of the grid (rows) and of the board UES display (pixels).
#include "shell/commands/scroll_rules.h"

#include <algorithm>

namespace torvex::shell {

namespace {

// The unlimited target of an event with the given step and page; nullopt for a drag.
std::optional<int> raw_target(int now, ScrollEvent event, int thumb, int step, int page, int maximum) {
    // Targets may fall below 0 or past the maximum here; both callers clamp them afterwards.
    switch (event) {
        case ScrollEvent::line_up: return now - step;
        case ScrollEvent::line_down: return now + step;
        case ScrollEvent::page_up: return now - page;
        case ScrollEvent::page_down: return now + page;
        case ScrollEvent::thumb_released: return thumb;
        case ScrollEvent::top: return 0;
        case ScrollEvent::bottom: return maximum;
        case ScrollEvent::thumb_dragged: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

int visible_rows(int pane_height, int row_height) {
    // A pane of 200 pixels fits 6 rows of 30. A negative height counts as 0, and a row height of 0
    // gives 0 instead of a division by zero.
    return row_height > 0 ? std::max(pane_height, 0) / row_height : 0;
}

int grid_slot_count(int row_count, int visible) {
    return std::max(std::min(visible, row_count), std::min(row_count, 1));
}

int grid_scroll_maximum(int row_count, int slots) {
    return std::max(row_count - slots, 0);
}

int grid_page_rows(int slots) {
    return std::max(slots - 1, 1);
}

std::optional<int> grid_scroll_target(int t, ScrollEvent event, int thumb, int row_count, int slots) {
    const int maximum = grid_scroll_maximum(row_count, slots);
    const std::optional<int> raw = raw_target(t, event, thumb, 1, grid_page_rows(slots), maximum);
    if (!raw) return std::nullopt;
    const int target = std::clamp(*raw, 0, maximum);
    if (target > row_count - slots) return std::nullopt;
    return target;
}

int chip_scroll_maximum(int rows, int pane_height) {
    // For 10 rows in a pane of 200 pixels, 4 fit, so the maximum is 6 x 46 = 276.
    return std::max(rows - visible_rows(pane_height, kChipRowHeight), 0) * kChipRowHeight;
}

std::optional<int> chip_scroll_target(int position, ScrollEvent event, int thumb, int rows, int pane_height) {
    const int maximum = chip_scroll_maximum(rows, pane_height);
    const std::optional<int> raw = raw_target(position, event, thumb, kChipRowHeight, pane_height, maximum);
    if (!raw) return std::nullopt;
    const int target = std::clamp(*raw, 0, maximum);
    // With 10 rows the limit is 460 - 138 = 322: 276 passes, while 368, the maximum when only two
    // rows fit, is refused.
    if (target >= rows * kChipRowHeight - 3 * kChipRowHeight) return std::nullopt;
    return target;
}

}  // namespace torvex::shell
