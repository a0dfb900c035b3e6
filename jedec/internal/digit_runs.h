// Reading fuse digits and short numbers eight bytes at a time, for the JEDEC reader (private to jedec/).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "jedec/internal/jedec_chars.h"

namespace torvex::jedec_detail {

inline constexpr std::uint64_t kByteOnes = 0x0101010101010101ULL;

// Eight bytes as one number, the first byte lowest.
inline std::uint64_t load_little_endian_64(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = std::byteswap(w);
    return w;
}

// One to seven decimal digits standing next, followed by something else (no blank or sign before them):
// their value, eight bytes at a time, as read_decimal gives it. nullopt, and nothing taken, otherwise.
inline std::optional<std::int64_t> short_decimal(Cursor& in) {
    if (in.remaining() < 8) return std::nullopt;
    std::uint64_t w = load_little_endian_64(in.here());
    // Non-zero in each byte that is no digit: high nibble not 3, or low nibble above 9.
    const std::uint64_t not_digit = ((w & 0xF0F0F0F0F0F0F0F0ULL) ^ (kByteOnes * '0')) |
                                    (((w & 0x0F0F0F0F0F0F0F0FULL) + kByteOnes * 6) & 0xF0F0F0F0F0F0F0F0ULL);
    if (not_digit == 0) return std::nullopt;
    const auto digits = static_cast<unsigned>(std::countr_zero(not_digit) / 8);
    if (digits == 0) return std::nullopt;
    // The digits moved to the end of an eight-digit number with leading zeros, then pairs, fours, eight.
    w = (w << (8 * (8 - digits))) | ((kByteOnes * '0') >> (8 * digits));
    w = ((w & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
    w = ((w & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
    w = ((w & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
    in.advance(digits);
    return static_cast<std::int64_t>(w);
}

// Fuses of a defined-map byte not defined yet (a table: the target may lack a popcount instruction).
inline constexpr std::array<std::uint8_t, 256> kZeroBits = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(8 - std::popcount(v));
    return table;
}();

// Stores `digits` (1..8) fuses from fuse n on: `values` holds them from its top bit down, the first fuse
// in bit 7 (bits past the digits are ignored). Returns how many of them were not defined before.
inline std::uint32_t store_fuse_run(std::uint8_t* fuses, std::uint8_t* defined, std::uint32_t n, std::uint32_t digits,
                                    std::uint8_t values) {
    const std::uint32_t byte = n >> 3, shift = n & 7;
    // The two bytes the run may touch as one 16-bit window, the first byte high.
    const std::uint32_t run = (0xFF00u >> digits) & 0xFFu;
    const std::uint32_t mask = (run << 8) >> shift;
    const std::uint32_t bits = ((values & run) << 8) >> shift;
    std::uint32_t added = 8 - kZeroBits[(mask >> 8) & ~defined[byte] & 0xFFu];
    fuses[byte] = static_cast<std::uint8_t>((fuses[byte] & ~(mask >> 8)) | (bits >> 8));
    defined[byte] = static_cast<std::uint8_t>(defined[byte] | (mask >> 8));
    if ((mask & 0xFFu) != 0) {  // the run goes on into the next byte
        added += 8 - kZeroBits[mask & ~defined[byte + 1] & 0xFFu];
        fuses[byte + 1] = static_cast<std::uint8_t>((fuses[byte + 1] & ~mask) | bits);
        defined[byte + 1] = static_cast<std::uint8_t>(defined[byte + 1] | mask);
    }
    return added;
}

}  // namespace torvex::jedec_detail
