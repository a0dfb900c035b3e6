// Byte tables the fuse-file code shares (private to jedec/).
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace torvex::jedec_detail {

// A byte with its bits in the opposite order. Files and checksums go first-fuse-first (the JEDEC
// checksum weighs fuse 8k + j as bit j), the buffer keeps the first fuse of a byte in its top bit.
inline constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if (v & (1u << bit)) r |= 0x80u >> bit;
        table[v] = static_cast<std::uint8_t>(r);
    }
    return table;
}();

// The bits of a byte that are 0 (a table: the target may lack a popcount instruction).
inline constexpr std::array<std::uint8_t, 256> kZeroBits = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(8 - std::popcount(v));
    return table;
}();

}  // namespace torvex::jedec_detail
