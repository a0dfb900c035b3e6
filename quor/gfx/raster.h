// The one line-stepping routine shared by lines and stroked text (private to quor/gfx).
#pragma once

#include <cstdlib>

namespace torvex::quor::gfx {

// Calls plot(x, y) for each pixel of the line from (x1, y1) to (x2, y2), both ends included, in order.
template <typename Plot>
void for_each_line_pixel(int x1, int y1, int x2, int y2, Plot plot) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y1 += step_y;
        }
    }
}

}  // namespace torvex::quor::gfx
