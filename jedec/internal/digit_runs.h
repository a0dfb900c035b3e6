// Reading fuse digits and short numbers eight bytes at a time, for the JEDEC reader (private to jedec/).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "jedec/internal/jedec_chars.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvex::jedec_detail {

inline constexpr std::uint64_t kByteOnes = 0x0101010101010101ULL;

// Eight bytes as one number, the first byte lowest.
inline std::uint64_t load_little_endian_64(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = std::byteswap(w);
    return w;
}

// One to seven decimal digits from p on, followed by something else (no blank or sign before them):
// their value, eight bytes at a time, and how many there were. nullopt when p holds no digit or eight
// digits and more. The eight bytes from p on must be readable.
inline std::optional<std::int64_t> short_decimal_at(const std::uint8_t* p, unsigned& digits) {
    std::uint64_t w = load_little_endian_64(p);
    // Non-zero in each byte that is no digit: high nibble not 3, or low nibble above 9.
    const std::uint64_t not_digit = ((w & 0xF0F0F0F0F0F0F0F0ULL) ^ (kByteOnes * '0')) |
                                    (((w & 0x0F0F0F0F0F0F0F0FULL) + kByteOnes * 6) & 0xF0F0F0F0F0F0F0F0ULL);
    if (not_digit == 0) return std::nullopt;
    digits = static_cast<unsigned>(std::countr_zero(not_digit) / 8);
    if (digits == 0) return std::nullopt;
    // The digits moved to the end of an eight-digit number with leading zeros, then pairs, fours, eight.
    w = (w << (8 * (8 - digits))) | ((kByteOnes * '0') >> (8 * digits));
    w = ((w & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
    w = ((w & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
    w = ((w & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
    return static_cast<std::int64_t>(w);
}

// short_decimal_at at the cursor, taking the digits; nullopt, and nothing taken, where it does not apply
// (or fewer than eight bytes are left).
inline std::optional<std::int64_t> short_decimal(Cursor& in) {
    if (in.remaining() < 8) return std::nullopt;
    unsigned digits = 0;
    const std::optional<std::int64_t> value = short_decimal_at(in.here(), digits);
    if (value) in.advance(digits);
    return value;
}

// Characters sorted: bit k of each mask is about character k.
struct CharClasses {
    std::uint32_t values;  // bit 0 of the character (the fuse value where it is a digit)
    std::uint32_t digits;  // "0" or "1"
    std::uint32_t blanks;  // white space
};

inline CharClasses classify_16(const std::uint8_t* p) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i digit = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))), _mm_set1_epi8('0'));
    // Tab to carriage return is 9..13: below 5 once 9 is taken off, unsigned.
    const __m128i control = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                       _mm_cmpeq_epi8(_mm_min_epu8(control, _mm_set1_epi8(4)), control));
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_slli_epi64(v, 7))),
            static_cast<std::uint32_t>(_mm_movemask_epi8(digit)), static_cast<std::uint32_t>(_mm_movemask_epi8(blank))};
#else
    CharClasses c{0, 0, 0};
    for (unsigned k = 0; k < 16; ++k) {
        c.values |= (p[k] & 1u) << k;
        c.digits |= static_cast<std::uint32_t>((p[k] & 0xFE) == '0') << k;
        c.blanks |= static_cast<std::uint32_t>(is_space(p[k])) << k;
    }
    return c;
#endif
}

// Thirty-two characters sorted the same way.
inline CharClasses classify_32(const std::uint8_t* p) {
    const CharClasses low = classify_16(p), high = classify_16(p + 16);
    return {low.values | high.values << 16, low.digits | high.digits << 16, low.blanks | high.blanks << 16};
}

// Takes the bits at the positions set in `blanks` out of `values`, the bits above each moving down, and
// returns how many went. The blanks between groups are few, so this goes one blank at a time.
inline unsigned drop_blanks(std::uint32_t& values, std::uint32_t blanks) {
    // 64 bits wide: a blank in the last place shifts by 32.
    std::uint64_t wide = values;
    unsigned dropped = 0;
    for (; blanks != 0; blanks &= blanks - 1, ++dropped) {
        const unsigned at = static_cast<unsigned>(std::countr_zero(blanks)) - dropped;
        wide = (wide & ((std::uint64_t{1} << at) - 1)) | ((wide >> (at + 1)) << at);
    }
    values = static_cast<std::uint32_t>(wide);
    return dropped;
}

}  // namespace torvex::jedec_detail
