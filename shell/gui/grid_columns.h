// Where the grid's columns stand in a row of a given width: the Parts' places at the grid's opening
// width, and on a wider grid the file field takes the extra room while the operation list and the
// status stay at the right edge. Plain functions, so they are tested without a window.
#pragma once

#include <algorithm>

namespace torvex::shell::gui {

struct ColumnSpan {
    int x = 0;
    int width = 0;
    int right() const { return x + width; }
};

struct GridColumns {
    ColumnSpan index, device, browse, file, operation, status;
};

// The row width at which the columns take their first places; a narrower row keeps them (and is cut).
inline constexpr int kGridBaseRowWidth = 600;

inline GridColumns grid_columns(int row_width) {
    const int extra = std::max(row_width - kGridBaseRowWidth, 0);
    return {.index = {5, 35},
            .device = {45, 76},
            .browse = {125, 62},
            .file = {190, 210 + extra},
            .operation = {405 + extra, 133},
            .status = {543 + extra, 48}};
}

// The headings' x: over their columns as the Parts place them, "File" kept central over its field.
struct HeadingPlaces {
    int index, device, file, operation, status;
};

inline HeadingPlaces heading_places(int row_width) {
    const GridColumns c = grid_columns(row_width);
    return {.index = 5,
            .device = 60,
            .file = c.file.x + (c.file.width - 74) / 2,
            .operation = c.operation.x + 30,
            .status = c.status.x + 1};
}

}  // namespace torvex::shell::gui
