// A known pattern shifted through a chain and where it comes out: the chain's length in bits, and what
// came before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "doctor/internal/probe.h"

namespace torvex::doctor {

// Bits that show no short period and seldom look like an ID (a 16-bit maximal-length sequence).
Bits pattern_bits(std::size_t count);

// The least number of bits the pattern must show to count as come out.
inline constexpr std::size_t kPatternMatchBits = 48;

// The smallest offset at which `out` shows `in` from its first bit to the end of `out` (at least
// kPatternMatchBits of it); nullopt when it never does.
std::optional<std::size_t> pattern_offset(const Bits& in, const Bits& out);

// The level every bit of `out` from `from` on has; nullopt when they differ (or there are none).
std::optional<std::uint8_t> constant_level(const Bits& out, std::size_t from);

// Bits `first` .. `first + count - 1` of `bits` as a number, the first the least significant.
std::uint32_t bits_value(const Bits& bits, std::size_t first, std::size_t count);

}  // namespace torvex::doctor
