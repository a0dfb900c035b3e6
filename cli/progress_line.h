// The progress line of a console command: the step a command is at ("row 2 of 4"), the rows of the device
// array being walked ("zanKMR4210 program, array row 37 of 96"), how much of the whole is done in per cent
// and, where the board's clock runs, the time left as that clock measures it. On a terminal it is one line
// rewritten in place; in a log (--progress without a terminal) a whole line now and then.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/output_mode.h"
#include "port/port_io.h"

namespace torvex::cli {

struct ProgressOptions {
    ProgressStyle style = ProgressStyle::none;
    std::ostream* out = nullptr;
    // The board's millisecond clock (a simulated board's own time); empty where no board is used.
    std::function<std::uint32_t()> board_ms = {};
    // Monotonic wall-clock milliseconds, spacing the logged lines; empty: the steady clock.
    std::function<std::uint64_t()> wall_ms = {};
};

// Logged lines come at most this often (one at the start of the work).
inline constexpr std::uint64_t kLoggedProgressIntervalMs = 3000;

// The progress line `mode` asks for, its time measured by `board` (nullptr: no board, no time left).
ProgressOptions progress_options(const OutputMode& mode, Clock* board);

class ProgressLine {
public:
    explicit ProgressLine(ProgressOptions options);

    // Step `done` (0-based) of `total` is being worked on; done == total ends the steps.
    void step(std::string_view what, int done, int total);
    // Row `done` (0-based) of `total` of one device's array; done == total ends the walk.
    void array(std::string_view device, std::string_view work, int done, int total);
    // Before other text: the rewritten line is taken away (the next report draws it again).
    void clear();
    // The step being worked on, 1-based ("row 2 of 4" gives 2), while the steps run.
    std::optional<int> current_step() const;

private:
    struct Part {
        bool active = false;
        std::string what;
        int done = 0;
        int total = 0;
    };
    static void set_part(Part& part, int done, int total);
    void draw();
    std::string text() const;
    std::string time_left(double fraction) const;

    ProgressOptions options_;
    Part step_;
    Part array_;
    bool shown_ = false;                        // a rewritten line stands on the terminal
    std::optional<std::uint32_t> board_start_;  // the board's time when this work began
    std::optional<std::uint64_t> last_logged_;  // wall time of the last logged line
};

}  // namespace torvex::cli
