// The IEEE 1149.1 TAP controller: the next state for each state and TMS level, and the state names.
#pragma once

#include <array>
#include <string_view>

#include "sim/internal/device.h"

namespace torvex::sim {

struct TapRow {
    TapState on_low;   // next state with TMS 0
    TapState on_high;  // next state with TMS 1
    std::string_view name;
};

using T = TapState;
// clang-format off
inline constexpr std::array<TapRow, 16> kTapTable{{
    {T::run_test_idle, T::test_logic_reset, "Test-Logic-Reset"},
    {T::run_test_idle, T::select_dr,        "Run-Test/Idle"},
    {T::capture_dr,    T::select_ir,        "Select-DR-Scan"},
    {T::shift_dr,      T::exit1_dr,         "Capture-DR"},
    {T::shift_dr,      T::exit1_dr,         "Shift-DR"},
    {T::pause_dr,      T::update_dr,        "Exit1-DR"},
    {T::pause_dr,      T::exit2_dr,         "Pause-DR"},
    {T::shift_dr,      T::update_dr,        "Exit2-DR"},
    {T::run_test_idle, T::select_dr,        "Update-DR"},
    {T::capture_ir,    T::test_logic_reset, "Select-IR-Scan"},
    {T::shift_ir,      T::exit1_ir,         "Capture-IR"},
    {T::shift_ir,      T::exit1_ir,         "Shift-IR"},
    {T::pause_ir,      T::update_ir,        "Exit1-IR"},
    {T::pause_ir,      T::exit2_ir,         "Pause-IR"},
    {T::shift_ir,      T::update_ir,        "Exit2-IR"},
    {T::run_test_idle, T::select_dr,        "Update-IR"},
}};
// clang-format on

inline const TapRow& tap_row(TapState state) {
    return kTapTable[static_cast<std::size_t>(state)];
}

}  // namespace torvex::sim
