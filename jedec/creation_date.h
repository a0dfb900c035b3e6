// The 24-character local date and time of JEDEC file headers ("Tue Dec 22 02:55:52 2026").
#pragma once

#include <ctime>
#include <string>

namespace torvex {

// Weekday, month, day of the month two wide (a leading blank below 10), hh:mm:ss, four-digit year.
// Fields out of their range are folded into it, so the text always has its 24 characters for years
// 1000 to 9999.
std::string format_creation_date(const std::tm& time);

// The local time now, for callers that do not inject one.
std::tm local_time_now();

}  // namespace torvex
