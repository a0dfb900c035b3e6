// The levels of consecutive samples (bit c - 1 for channel c) spread over the sample memory's four byte
// planes (channels 1..8, 9..16, 17..24, 25..32), sixteen samples at a time where the processor has the
// vector instructions for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvex::quor {

// out[b][at + i] = byte b of level_at(i), for i < count.
template <class LevelAt>
void store_level_planes(const std::array<std::uint8_t*, 4>& out, std::size_t at, std::size_t count,
                        const LevelAt& level_at) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const auto four = [&](std::size_t from) {
        return _mm_setr_epi32(static_cast<int>(level_at(from)), static_cast<int>(level_at(from + 1)),
                              static_cast<int>(level_at(from + 2)), static_cast<int>(level_at(from + 3)));
    };
    const __m128i low_bytes = _mm_set1_epi16(0x00FF);
    // Each pack halves the bytes a sample has: bytes 0 and 2 (1 and 3) of eight samples, then one byte
    // of sixteen.
    const auto evens = [&](__m128i a, __m128i b) {
        return _mm_packus_epi16(_mm_and_si128(a, low_bytes), _mm_and_si128(b, low_bytes));
    };
    const auto odds = [](__m128i a, __m128i b) { return _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)); };
    for (; i + 16 <= count; i += 16) {
        const __m128i a = four(i), b = four(i + 4), c = four(i + 8), d = four(i + 12);
        const __m128i even_ab = evens(a, b), even_cd = evens(c, d), odd_ab = odds(a, b), odd_cd = odds(c, d);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0] + at + i), evens(even_ab, even_cd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1] + at + i), evens(odd_ab, odd_cd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2] + at + i), odds(even_ab, even_cd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[3] + at + i), odds(odd_ab, odd_cd));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t levels = level_at(i);
        for (std::size_t b = 0; b < 4; ++b) out[b][at + i] = static_cast<std::uint8_t>(levels >> (8 * b));
    }
}

}  // namespace torvex::quor
