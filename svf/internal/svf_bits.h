// Scan data as SVF writes it: hexadecimal, most significant digit first, bit 0 (the first bit shifted) the
// lowest bit of the rightmost digit.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "svf/svf_file.h"

namespace torvex::svf {

// `length` bits from the digits of `hex` (blanks and line ends between digits are allowed). Fewer digits
// than the length needs mean leading zeros; a digit set beyond the length is an error.
std::expected<Bits, std::string> bits_of_hex(std::string_view hex, std::uint32_t length);

// The hexadecimal text of `bits`, (length + 3) / 4 digits, upper case.
std::string hex_of_bits(const Bits& bits);

}  // namespace torvex::svf
