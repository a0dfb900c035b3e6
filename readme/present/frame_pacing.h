// Drawing a screen at most once a frame: a screen shown sooner after the last one drawn is held (only the
// newest held one matters), and drawn once its frame is over or before the program waits for a key. The
// loading counter is shown some three hundred times in a few milliseconds; a terminal needs only the last.
#pragma once

#include <chrono>

namespace torvex::readme {

class FramePacing {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kFrame = std::chrono::microseconds(16'667);  // 60 frames a second

    // A screen was shown at `now`: whether to draw it now (else it is held).
    bool draw_now(Clock::time_point now) {
        if (drawn_any_ && now - last_drawn_ < kFrame) {
            held_ = true;
            return false;
        }
        drawn(now);
        return true;
    }
    // Before a wait: whether a held screen is to be drawn now (once).
    bool draw_held(Clock::time_point now) {
        if (!held_) return false;
        drawn(now);
        return true;
    }

private:
    void drawn(Clock::time_point now) {
        drawn_any_ = true;
        held_ = false;
        last_drawn_ = now;
    }

    bool drawn_any_ = false;
    bool held_ = false;
    Clock::time_point last_drawn_{};
};

}  // namespace torvex::readme
