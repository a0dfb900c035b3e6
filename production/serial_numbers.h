// Serial numbers as a UES holds them: the decimal digits of the number written as hexadecimal digits,
// right-aligned and zero-padded to the UES's length (1000 in an 8-digit UES is "00001000"), so that
// `ues chip` shows the number as it was given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvex::production {

// Whether `serial` (from 0) has at most `digits` decimal digits.
bool serial_fits(std::int64_t serial, int digits);

// The UES text for `serial`: `digits` characters; nullopt when it does not fit.
std::optional<std::string> serial_ues_text(std::int64_t serial, int digits);

// The number a UES text holds when every digit is a decimal one (an erased UES, all F, holds none).
std::optional<std::int64_t> serial_in_ues(std::string_view text);

}  // namespace torvex::production
