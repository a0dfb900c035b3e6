// The width of the terminal the progress line is drawn on, and whether it changed (SIGWINCH) since the
// line was last drawn.
#pragma once

namespace torvex::cli {

// Columns of the terminal on `fd`; else COLUMNS from the environment; else 80.
int terminal_columns(int fd);

// Installs the SIGWINCH handler (once; SA_RESTART, so no read or write is cut short by a resize).
void watch_window_size();

// True once after each SIGWINCH since the last call.
bool window_resized();

}  // namespace torvex::cli
