// Setting texts and the cursor time.
#include "quor/model/settings_text.h"

#include <cstdio>
#include <cstdlib>

namespace torvex::quor {

// Turns stored setting values into display text and a cursor distance into a time. Values outside
// a table or range fall back to the last table entry or to "ERROR", so these functions index no
// table out of bounds. cursor_time_text takes its sample period from clock_rate, so the external
// clock's period of 0 always shows as 0.000ns.
const ClockRate& clock_rate(std::uint8_t clock_select) {
    return kClockRates[clock_select < 8 ? clock_select : 7];
}

std::string trigger_source_text(const AnalyserSettings& s) {
    return s.trigger_source ? "External" : "Internal";
}

std::string polarity_text(std::uint8_t positive) {
    return positive ? "Positive" : "Negative";
}

std::string trigger_delay_text(std::uint8_t delay) {
    return kTriggerDelayMenuText[delay < 4 ? delay : 3];
}

std::string port_address_text(std::uint16_t address) {
    if (!is_analyser_port(address)) return "ERROR";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%Xh", address);
    return buf;
}

std::string printer_port_text(std::uint16_t port) {
    if (port < 1 || port > 3) return "ERROR";
    return "LPT" + std::to_string(port) + ":";
}

std::string cursor_time_text(std::int32_t cursor1, std::int32_t cursor2, std::uint8_t clock_select) {
    // Whole nanoseconds keep the unit boundaries exact (40 samples at 25 ns are 1.000 microseconds).
    const std::int64_t t_ns =
        std::llabs(static_cast<std::int64_t>(cursor1) - cursor2) * clock_rate(clock_select).period_ns;
    double value = static_cast<double>(t_ns);
    const char* unit = "ns";
    // The unit is chosen on the integer, largest first: 50 samples at 25 ns are 1250, below a
    // million but at least 1000, so they show as 1.250 microseconds.
    if (t_ns >= 1'000'000) {
        value /= 1e6;
        unit = "ms";
    } else if (t_ns >= 1000) {
        value /= 1e3;
        unit = "\xE6s";
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%3.3f%s", value, unit);
    return buf;
}

}  // namespace torvex::quor
