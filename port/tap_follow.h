// The IEEE 1149.1 TAP state a cable follows from the TMS level of each TCK cycle it sends, so that it
// can tell whether clocks during a wait leave the chain where it is: Run-Test/Idle and the Pause states
// keep their state with TMS low, Test-Logic-Reset with TMS high. Unknown until five TMS-high cycles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace torvex {

class TapFollow {
public:
    void cycle(bool tms) {
        ones_ = tms ? ones_ + 1 : 0;
        if (ones_ >= 5) {
            state_ = kReset;
            return;
        }
        if (state_ != kUnknown) state_ = kNext[state_][tms ? 1 : 0];
    }
    // The TMS level of a cycle that keeps the present state and shifts nothing, if there is one.
    std::optional<bool> idle_level() const {
        if (state_ == kReset) return true;
        if (state_ == kIdle || state_ == kPauseDr || state_ == kPauseIr) return false;
        return std::nullopt;
    }

private:
    enum : std::uint8_t {
        kReset,
        kIdle,
        kSelectDr,
        kCaptureDr,
        kShiftDr,
        kExit1Dr,
        kPauseDr,
        kExit2Dr,
        kUpdateDr,
        kSelectIr,
        kCaptureIr,
        kShiftIr,
        kExit1Ir,
        kPauseIr,
        kExit2Ir,
        kUpdateIr,
        kUnknown
    };
    // [state][tms]
    static constexpr std::array<std::array<std::uint8_t, 2>, 16> kNext{{
        {kIdle, kReset},
        {kIdle, kSelectDr},
        {kCaptureDr, kSelectIr},
        {kShiftDr, kExit1Dr},
        {kShiftDr, kExit1Dr},
        {kPauseDr, kUpdateDr},
        {kPauseDr, kExit2Dr},
        {kShiftDr, kUpdateDr},
        {kIdle, kSelectDr},
        {kCaptureIr, kReset},
        {kShiftIr, kExit1Ir},
        {kShiftIr, kExit1Ir},
        {kPauseIr, kUpdateIr},
        {kPauseIr, kExit2Ir},
        {kShiftIr, kUpdateIr},
        {kIdle, kSelectDr},
    }};
    std::uint8_t state_ = kUnknown;
    int ones_ = 0;
};

}  // namespace torvex
