// The progress line of a console command: the step a command is at ("row 2 of 4"), the rows of the device
// array being walked ("zanKMR4210 program, array row 37 of 96"), one share of the whole command in per
// cent that only rises and ends at 100%, and, where the board's clock runs, the board time still to come.
// On a terminal it is one line rewritten in place, never wider than the terminal (its width read again
// after SIGWINCH) and redrawn at most ten times a second; in a log (--progress without a terminal) a whole
// line now and then. When the work is done the line shows 100% and stays; work cut short is taken away.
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
    // Monotonic wall-clock milliseconds, spacing the redraws and the logged lines; empty: the steady clock.
    std::function<std::uint64_t()> wall_ms = {};
    // The terminal's width in columns, asked before each redraw; empty: no limit.
    std::function<int()> columns = {};
    // True when the terminal's size changed since it was last asked (the line is then redrawn at once).
    std::function<bool()> resized = {};
};

// Logged lines come at most this often (one at the start of the work, one at its end).
inline constexpr std::uint64_t kLoggedProgressIntervalMs = 3000;
// A rewritten line is redrawn at most this often (the last state is drawn at the end).
inline constexpr std::uint64_t kRedrawIntervalMs = 100;

// The progress line `mode` asks for, its time measured by `board` (nullptr: no board, no time left); on a
// terminal as wide as standard output's.
ProgressOptions progress_options(const OutputMode& mode, Clock* board);

// The board time a walk is planned to take (engine/progress_sink.h): each row's and that of the walks still
// to come after it. Zero: not known, and the time left is the time so far for each share done.
struct PlannedTime {
    std::uint32_t row_ms = 0;
    std::uint32_t after_ms = 0;  // the walks after it read (verify), whatever this one does
    bool program = false;        // this walk's rows are programmed (their pace is not a read's)
};

class ProgressLine {
public:
    explicit ProgressLine(ProgressOptions options);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Step `done` (0-based) of `total` is being worked on; done >= total ends the steps.
    void step(std::string_view what, int done, int total);
    // Row `done` (0-based) of `total` of one device's array; done == total ends the walk. `walks_after`:
    // the walks of the same operation still to come after this one.
    void array(std::string_view device, std::string_view work, int done, int total, int walks_after = 0,
               PlannedTime planned = {});
    // Within the current step: `done` (0-based) of `total` of what `what` counts ("demo0.tst, line"), said
    // as "demo0.tst, line 4097 of 10000". A step ended while it is short of its end was cut short.
    void within(std::string_view what, int done, int total);
    // Before other text: the rewritten line is taken away (the next report draws it again).
    void clear();
    // The step being worked on, 1-based ("row 2 of 4" gives 2), while the steps run.
    std::optional<int> current_step() const;
    // The share of the whole work shown last, 0 to 1.
    double shown_share() const { return shown_share_; }

private:
    struct Part {
        bool active = false;
        std::string what;
        int done = 0;
        int total = 0;
    };
    void start_work();
    void end_work(bool completed);
    double share() const;
    void draw(bool final);
    std::string text(double fraction, bool final) const;
    std::string time_left(double fraction) const;
    std::optional<double> planned_left_ms(std::uint32_t now) const;

    ProgressOptions options_;
    Part step_;
    Part walk_;
    bool walk_of_array_ = true;                 // walk_ counts array rows (array()), else what within() says
    int walks_done_ = 0;                        // walks of the current step (or operation) that have ended
    int walks_after_ = 0;                       // walks still to come after the current one
    double shown_share_ = 0;                    // never falls within one work
    bool working_ = false;                      // a work has begun and not ended
    bool shown_ = false;                        // a rewritten line stands on the terminal
    std::optional<std::uint32_t> board_start_;  // the board's time when this work began
    // For the time left: the walk's plan, the planned board time of the rows done in this work, and the
    // board time the steps ended so far took.
    PlannedTime planned_;
    std::uint64_t planned_done_ms_ = 0;
    // Board time against plan of the rows walked, programmed ([0]) and read ([1]): a read row's pulse is
    // short against the steps around it, so the two keep different paces.
    struct Pace {
        double planned_ms = 0;
        double board_ms = 0;
    };
    Pace paces_[2];
    std::uint32_t last_row_ms_ = 0;  // the board's time at the walk's last report
    double pace(int kind, double fallback) const;
    std::uint32_t step_started_ms_ = 0;
    std::uint64_t steps_ended_ms_ = 0;
    int steps_ended_ = 0;
    bool step_planned_ = false;                // a walk with a plan was reported in the current step
    std::optional<std::uint64_t> last_drawn_;  // wall time of the last redraw or logged line
};

}  // namespace torvex::cli
