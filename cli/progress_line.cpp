// Drawing the progress line.
#include "cli/progress_line.h"

#include <chrono>
#include <cstdio>
#include <ostream>

namespace torvex::cli {

namespace {

// A steady clock never steps back, so the unsigned difference taken in draw() cannot wrap when the
// system time is changed.
std::uint64_t steady_ms() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An empty walk counts as nothing done, which avoids dividing by zero.
double part_fraction(int done, int total) {
    return total > 0 ? static_cast<double>(done) / total : 0.0;
}

}  // namespace

ProgressOptions progress_options(const OutputMode& mode, Clock* board) {
    ProgressOptions options{.style = mode.progress_style(), .out = &mode.progress()};
    // The function keeps the bare pointer, so the board's clock must outlive the progress line
    // built from these options.
    if (board) options.board_ms = [board] { return board->now_ms(); };
    return options;
}

ProgressLine::ProgressLine(ProgressOptions options) : options_(std::move(options)) {
    if (options_.out == nullptr) options_.style = ProgressStyle::none;
    if (!options_.wall_ms) options_.wall_ms = steady_ms;
}

void ProgressLine::set_part(Part& part, int done, int total) {
    // Reaching the total makes the part inactive, so callers end a walk by reporting done ==
    // total; a total of 0 is never active.
    part.active = done < total;
    part.done = done;
    part.total = total;
}

void ProgressLine::step(std::string_view what, int done, int total) {
    step_.what.assign(what);
    set_part(step_, done, total);
    // A new step starts without the array report of the one before.
    array_.active = false;
    draw();
}

void ProgressLine::array(std::string_view device, std::string_view work, int done, int total) {
    array_.what.assign(device);
    array_.what += ' ';
    array_.what.append(work);
    set_part(array_, done, total);
    draw();
}

std::optional<int> ProgressLine::current_step() const {
    if (!step_.active) return std::nullopt;
    return step_.done + 1;
}

void ProgressLine::clear() {
    if (!shown_) return;
    *options_.out << "\r\033[K";
    shown_ = false;
}

std::string ProgressLine::time_left(double fraction) const {
    if (!options_.board_ms || !board_start_ || fraction <= 0.0) return "";
    // Unsigned subtraction keeps the elapsed time right even if the 32-bit millisecond count wraps
    // once.
    const std::uint32_t elapsed = options_.board_ms() - *board_start_;
    // Below a second of board time the rate says too little to be worth showing.
    if (elapsed < 1000) return "";
    // Assumes the rest runs at the average rate so far: 30000 ms at a fraction of 0.25 leaves
    // 30000 * 0.75 / 0.25 / 1000 = 90 s, shown as "about 1 min 30 s left". The 0.5 rounds to the
    // nearest second.
    const auto left_s = static_cast<unsigned long>(elapsed * (1.0 - fraction) / fraction / 1000.0 + 0.5);
    char text[48];
    if (left_s < 60)
        std::snprintf(text, sizeof text, ", about %lu s left", left_s);
    else
        std::snprintf(text, sizeof text, ", about %lu min %02lu s left", left_s / 60, left_s % 60);
    return text;
}

std::string ProgressLine::text() const {
    std::string line;
    if (step_.active) line += step_.what + " " + std::to_string(step_.done + 1) + " of " + std::to_string(step_.total);
    if (step_.active && array_.active) line += ": ";
    if (array_.active)
        line += array_.what + ", array row " + std::to_string(array_.done + 1) + " of " + std::to_string(array_.total);
    const double within = array_.active ? part_fraction(array_.done, array_.total) : 0.0;
    // The array's share counts inside the current step: with 1 of 4 steps done and 48 of 96 rows
    // walked, (1 + 0.5) / 4 gives 0.375, shown as 37% since the cast cuts the decimals. The
    // division is sound because an active step has a total above its done count.
    const double fraction = step_.active ? (step_.done + within) / step_.total : within;
    line += " (" + std::to_string(static_cast<int>(fraction * 100.0)) + "%" + time_left(fraction) + ")";
    return line;
}

void ProgressLine::draw() {
    if (options_.style == ProgressStyle::none) return;
    if (!step_.active && !array_.active) {
        // The work is over: the next starts its own count of time.
        board_start_.reset();
        // Forgetting the last logged time lets the first line of the next work appear at once
        // instead of waiting out the interval.
        last_logged_.reset();
        clear();
        return;
    }
    // The count starts at the first report of the work and runs on across its steps, so it fits
    // the overall fraction that time_left() divides by.
    if (!board_start_ && options_.board_ms) board_start_ = options_.board_ms();
    std::ostream& out = *options_.out;
    if (options_.style == ProgressStyle::logged) {
        const std::uint64_t now = options_.wall_ms();
        if (last_logged_ && now - *last_logged_ < kLoggedProgressIntervalMs) return;
        last_logged_ = now;
        out << "progress: " << text() << "\n";
    } else {
        out << "\r\033[K" << text();
        shown_ = true;
    }
    // A redrawn line has no newline, so without the flush it could stay in the buffer.
    out.flush();
}

}  // namespace torvex::cli
