// The texts that name settings on the menu, the status line and the text pages.
#pragma once

#include <cstdint>
#include <string>

#include "quor/model/analyser_data.h"

namespace torvex::quor {

struct ClockRate {
    const char* menu_text;    // "40MHz" .. "External"
    const char* period_text;  // "TIME/SAMP:" text, code page 437 (0xE6 is the micro sign)
    std::int64_t period_ns;   // 0 for the external clock
};

inline constexpr ClockRate kClockRates[8] = {
    {"40MHz", "25ns", 25},    {"20MHz", "50ns", 50},        {"10MHz", "100ns", 100},       {"5MHz", "200ns", 200},
    {"1MHz", "1\xE6s", 1000}, {"100KHz", "10\xE6s", 10000}, {"10KHz", "100\xE6s", 100000}, {"External", "EXT", 0},
};

inline constexpr const char* kTriggerDelayMenuText[4] = {"None", "2 cycles", "4 cycles", "8 cycles"};

const ClockRate& clock_rate(std::uint8_t clock_select);      // out-of-range selects the external clock
std::string trigger_source_text(const AnalyserSettings& s);  // "External" / "Internal"
std::string polarity_text(std::uint8_t positive);            // "Positive" / "Negative"
std::string trigger_delay_text(std::uint8_t delay);
std::string port_address_text(std::uint16_t address);  // "378h" or "ERROR"
std::string printer_port_text(std::uint16_t port);     // "LPT1:" or "ERROR"

// Time between two cursors: "10.000\xE6s", "1.250\xE6s", "0.000ns".
std::string cursor_time_text(std::int32_t cursor1, std::int32_t cursor2, std::uint8_t clock_select);

}  // namespace torvex::quor
