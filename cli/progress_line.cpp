// Drawing the progress line.
#include "cli/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>

#include "cli/terminal_size.h"

namespace torvex::cli {

namespace {

// A steady clock never steps back, so the unsigned difference taken in draw() cannot wrap when the
// system time is changed.
std::uint64_t steady_ms() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double part_fraction(int done, int total) {
    return total > 0 ? std::clamp(static_cast<double>(done) / total, 0.0, 1.0) : 0.0;
}

}  // namespace

ProgressOptions progress_options(const OutputMode& mode, Clock* board) {
    ProgressOptions options{.style = mode.progress_style(), .out = &mode.progress()};
    if (board) options.board_ms = [board] { return board->now_ms(); };
    if (options.style == ProgressStyle::redrawn) {
        // A rewritten line is drawn only where standard output is the terminal.
        watch_window_size();
        options.columns = [] { return terminal_columns(STDOUT_FILENO); };
        options.resized = window_resized;
    }
    return options;
}

ProgressLine::ProgressLine(ProgressOptions options) : options_(std::move(options)) {
    if (options_.out == nullptr) options_.style = ProgressStyle::none;
    if (!options_.wall_ms) options_.wall_ms = steady_ms;
}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::start_work() {
    if (working_) return;
    working_ = true;
    shown_share_ = 0;
    walks_done_ = 0;
    walks_after_ = 0;
    walk_ = {};
    board_start_ = options_.board_ms ? std::optional(options_.board_ms()) : std::nullopt;
    planned_ = {};
    planned_done_ms_ = 0;
    paces_[0] = paces_[1] = {};
    step_started_ms_ = board_start_.value_or(0);
    steps_ended_ms_ = 0;
    steps_ended_ = 0;
    step_planned_ = false;
    last_drawn_.reset();
}

// The work is over: done to its end (100% shown and left standing), or cut short (the line taken away).
void ProgressLine::end_work(bool completed) {
    if (!working_) return;
    if (completed) {
        shown_share_ = 1.0;
        draw(true);
    } else {
        clear();
    }
    working_ = false;
    step_.active = false;
    walk_.active = false;
}

void ProgressLine::step(std::string_view what, int done, int total) {
    if (done >= total) {
        // The last step was worked on: the work came to its end. A jump past steps not begun: cut short.
        // (0 of 0 ends the steps as they were counted.)
        const bool within_short = !walk_of_array_ && walk_.active;
        end_work(step_.active && step_.done + 1 >= (total > 0 ? total : step_.total) && !within_short);
        return;
    }
    start_work();
    if (!step_.active || step_.done != done) {
        walks_done_ = 0;
        walks_after_ = 0;
        walk_ = {};
        const std::uint32_t now = options_.board_ms ? options_.board_ms() : 0;
        if (step_.active && done > step_.done) {
            steps_ended_ms_ += now - step_started_ms_;
            steps_ended_ += done - step_.done;
        }
        step_started_ms_ = now;
        step_planned_ = false;
        planned_ = {};
    }
    step_ = {true, std::string(what), done, total};
    draw(false);
}

void ProgressLine::within(std::string_view what, int done, int total) {
    if (total <= 0) return;
    start_work();
    walk_of_array_ = false;
    walk_ = {done < total, std::string(what), std::min(done, total), total};
    walks_done_ = 0;
    walks_after_ = 0;
    draw(false);
}

void ProgressLine::array(std::string_view device, std::string_view work, int done, int total, int walks_after,
                         PlannedTime planned) {
    if (total <= 0) return;
    start_work();
    walk_of_array_ = true;
    if (planned.row_ms > 0) {
        // The rows done since the last report, at the time they were planned to take.
        const bool same_walk = walk_.active && walk_.total == total && walk_.done <= done &&
                               planned_.row_ms == planned.row_ms && planned_.program == planned.program;
        const int before = same_walk ? walk_.done : 0;
        planned_done_ms_ += static_cast<std::uint64_t>(done - before) * planned.row_ms;
        const std::uint32_t now = options_.board_ms ? options_.board_ms() : 0;
        if (same_walk && done > before) {
            Pace& p = paces_[planned.program ? 0 : 1];
            p.planned_ms += static_cast<double>(done - before) * planned.row_ms;
            p.board_ms += now - last_row_ms_;
        }
        last_row_ms_ = now;
        step_planned_ = true;
    }
    planned_ = planned;
    walk_.what.assign(device);
    walk_.what += ' ';
    walk_.what.append(work);
    walk_.active = done < total;
    walk_.done = std::min(done, total);
    walk_.total = total;
    walks_after_ = walks_after;
    if (done < total) {
        draw(false);
        return;
    }
    ++walks_done_;
    // The operation's last walk ended: alone it is the whole work; within a step it ends that step's share.
    if (walks_after == 0 && !step_.active) {
        end_work(true);
        return;
    }
    draw(false);
}

std::optional<int> ProgressLine::current_step() const {
    if (!step_.active) return std::nullopt;
    return step_.done + 1;
}

void ProgressLine::clear() {
    if (!shown_) return;
    *options_.out << "\r\033[K";
    options_.out->flush();
    shown_ = false;
}

double ProgressLine::share() const {
    // Within a step (or a lone operation): the walks ended, the one under way, those still to come.
    const double walking = walk_.active ? part_fraction(walk_.done, walk_.total) : 0.0;
    const int walks = walks_done_ + (walk_.active ? 1 : 0) + walks_after_;
    const double within = walks > 0 ? (walks_done_ + walking) / walks : 0.0;
    const double whole = step_.active ? (step_.done + within) / step_.total : within;
    return std::clamp(whole, 0.0, 1.0);
}

// The board time still to come by the plan: the rows left of the walk and the walks after it, at the time
// the rows done so far took against their plan; then the steps still to come, each as long as the steps
// ended took (or as this one, while none has ended). Empty without a plan.
double ProgressLine::pace(int kind, double fallback) const {
    for (const int k : {kind, 1 - kind})
        if (paces_[k].planned_ms > 0) return paces_[k].board_ms / paces_[k].planned_ms;
    return fallback;
}

std::optional<double> ProgressLine::planned_left_ms(std::uint32_t now) const {
    if (planned_done_ms_ == 0) return std::nullopt;
    const double overall = static_cast<double>(now - *board_start_) / static_cast<double>(planned_done_ms_);
    const double in_step = now - step_started_ms_;
    double step_left = 0;
    if (step_planned_) {
        // A walk that has ended leaves the walks after it (its plan's after_ms, reads) to come.
        const int rows_left = walk_.active ? walk_.total - walk_.done : 0;
        step_left = pace(planned_.program ? 0 : 1, overall) * static_cast<double>(rows_left) * planned_.row_ms +
                    pace(1, overall) * planned_.after_ms;
    }
    if (!step_.active) return step_left;
    const double per_step =
        steps_ended_ > 0 ? static_cast<double>(steps_ended_ms_) / steps_ended_ : in_step + step_left;
    // A step whose walks have not begun is as long as those before it.
    if (!step_planned_) step_left = std::max(0.0, per_step - in_step);
    return step_left + per_step * (step_.total - step_.done - 1);
}

std::string ProgressLine::time_left(double fraction) const {
    if (!options_.board_ms || !board_start_ || fraction <= 0.0 || fraction >= 1.0) return "";
    const std::uint32_t now = options_.board_ms();
    const std::uint32_t elapsed = now - *board_start_;
    // Below a second of board time the rate says too little to be worth showing.
    if (elapsed < 1000) return "";
    const double left_ms = planned_left_ms(now).value_or(elapsed * (1.0 - fraction) / fraction);
    const auto left_s = static_cast<unsigned long>(left_ms / 1000.0 + 0.5);
    char text[48];
    if (left_s < 60)
        std::snprintf(text, sizeof text, ", about %lu s left", left_s);
    else
        std::snprintf(text, sizeof text, ", about %lu min %02lu s left", left_s / 60, left_s % 60);
    return text;
}

std::string ProgressLine::text(double fraction, bool final) const {
    std::string body;
    // At the end the last walk stands on the line with its last row.
    const bool walk = walk_.active || (final && walk_.total > 0 && walk_.done == walk_.total);
    // A count within a step names the step itself ("L0.tst (file 1 of 3), line 4097 of 10000").
    if (step_.active && (walk_of_array_ || !walk))
        body += step_.what + " " + std::to_string(step_.done + 1) + " of " + std::to_string(step_.total);
    if (!body.empty() && walk) body += ": ";
    if (walk)
        body += walk_.what + (walk_of_array_ ? ", array row " : " ") +
                std::to_string(std::min(walk_.done + 1, walk_.total)) + " of " + std::to_string(walk_.total);
    // 100% is the end of the work, said once: before it the share stops at 99%.
    const int percent = final ? 100 : std::min(99, static_cast<int>(fraction * 100.0));
    std::string tail = "(" + std::to_string(percent) + "%" + time_left(fraction) + ")";
    if (!body.empty()) tail = " " + tail;
    // One column short of the width: a line that fills the last column would wrap on many terminals.
    const int columns = options_.style == ProgressStyle::redrawn && options_.columns ? options_.columns() : 0;
    if (columns > 0) {
        const std::size_t room = static_cast<std::size_t>(std::max(columns - 1, 1));
        if (tail.size() >= room) return tail.substr(tail.size() - room);
        if (body.size() + tail.size() > room) body.resize(room - tail.size());
    }
    return body + tail;
}

void ProgressLine::draw(bool final) {
    if (options_.style == ProgressStyle::none) return;
    shown_share_ = std::max(shown_share_, final ? 1.0 : share());
    const std::uint64_t now = options_.wall_ms();
    const bool resized = options_.resized && options_.resized();
    std::ostream& out = *options_.out;
    if (options_.style == ProgressStyle::logged) {
        if (!final && last_drawn_ && now - *last_drawn_ < kLoggedProgressIntervalMs) return;
        last_drawn_ = now;
        out << "progress: " << text(shown_share_, final) << "\n";
    } else {
        // A line taken away for a message waits its turn too: messages come once a row, rows in milliseconds
        // on a simulated board.
        if (!final && !resized && last_drawn_ && now - *last_drawn_ < kRedrawIntervalMs) return;
        last_drawn_ = now;
        out << "\r\033[K" << text(shown_share_, final);
        shown_ = !final;
        if (final) out << "\n";
    }
    out.flush();
}

}  // namespace torvex::cli
