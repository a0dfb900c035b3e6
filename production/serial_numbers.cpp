// Serial numbers in and out of UES texts.
#include "production/serial_numbers.h"

#include <algorithm>
#include <limits>

namespace torvex::production {

namespace {

// More decimal digits than this could not be held in the 64-bit number the database keeps.
constexpr std::size_t kMaxSerialDigits = 18;

}  // namespace

bool serial_fits(std::int64_t serial, int digits) {
    return serial >= 0 && digits > 0 && std::to_string(serial).size() <= static_cast<std::size_t>(digits);
}

std::optional<std::string> serial_ues_text(std::int64_t serial, int digits) {
    if (!serial_fits(serial, digits)) return std::nullopt;
    const std::string number = std::to_string(serial);
    return std::string(static_cast<std::size_t>(digits) - number.size(), '0') + number;
}

std::optional<std::int64_t> serial_in_ues(std::string_view text) {
    const std::size_t first = std::min(text.find_first_not_of('0'), text.size());
    const std::string_view significant = text.substr(first);
    if (text.empty() || significant.size() > kMaxSerialDigits) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : significant) value = value * 10 + (c - '0');
    return value;
}

}  // namespace torvex::production
