// Formats the creation date of JEDEC file headers.
#include "jedec/creation_date.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace torvex {

namespace {
constexpr std::array<std::string_view, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The remainder in C++ takes the sign of the dividend, hence the added range and second remainder:
// for fold(-1, 7), -1 becomes 6, a valid index.
int fold(int value, int range) {
    return ((value % range) + range) % range;
}
}  // namespace

std::string format_creation_date(const std::tm& time) {
    char text[64];
    // The day counts from 1, so it is shifted to 0 for folding and back: 0 gives 31, 32 gives 1.
    // Seconds fold by 61 to keep a leap second's 60.
    std::snprintf(text, sizeof text, "%.3s %.3s %2d %02d:%02d:%02d %d",
                  kWeekdays[static_cast<std::size_t>(fold(time.tm_wday, 7))].data(),
                  kMonths[static_cast<std::size_t>(fold(time.tm_mon, 12))].data(), fold(time.tm_mday - 1, 31) + 1,
                  fold(time.tm_hour, 24), fold(time.tm_min, 60), fold(time.tm_sec, 61), time.tm_year + 1900);
    return text;
}

std::tm local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own struct, where localtime would return shared storage.
    localtime_r(&now, &local);
    return local;
}

}  // namespace torvex
