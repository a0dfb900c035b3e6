// Fuse access in the packed buffer and the JEDEC fuse checksum over it.
#include "jedec/fuse_buffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jedec/internal/bit_tables.h"

namespace torvex {

namespace {

void check_fuse(std::uint32_t n) {
    if (n >= kFuseCapacity) throw std::out_of_range("fuse number beyond the fuse buffer");
}

#if defined(__SSE2__)
// Each byte of x with its bit groups of `width` bits swapped in pairs (`low` marks the lower group of
// each pair in every byte).
__m128i swap_bit_groups(__m128i x, int width, __m128i low) {
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, width), low), _mm_slli_epi16(_mm_and_si128(x, low), width));
}
#endif

}  // namespace

bool FuseBuffer::get(std::uint32_t n) const {
    check_fuse(n);
    return (bytes_[n >> 3] & (0x80u >> (n & 7))) != 0;
}

void FuseBuffer::set(std::uint32_t n, bool value) {
    check_fuse(n);
    const auto mask = static_cast<std::uint8_t>(0x80u >> (n & 7));
    std::uint8_t& byte = bytes_[n >> 3];
    byte = value ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

void FuseBuffer::fill(std::uint8_t byte) {
    std::fill(bytes_.begin(), bytes_.end(), byte);
}

void FuseBuffer::set_ones_from(std::uint32_t first) {
    if (first >= kFuseCapacity) return;
    std::size_t byte = first >> 3;
    bytes_[byte] = static_cast<std::uint8_t>(bytes_[byte] | (0xFFu >> (first & 7)));
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(byte) + 1, bytes_.end(), std::uint8_t{0xFF});
}

std::uint32_t fuse_checksum(const FuseBuffer& fuses, std::uint32_t first, std::uint32_t count) {
    if (count == 0) return 0;
    if (first > kFuseCapacity || count > kFuseCapacity - first)
        throw std::out_of_range("checksum range beyond the fuse buffer");
    const auto bytes = fuses.bytes();
    const std::uint32_t end = first + count;
    std::uint32_t sum = 0;
    std::uint32_t n = first;
    // A partial first byte, whole bytes, a partial last byte; each fuse weighs 2^(n mod 8).
    while (n < end && (n & 7) != 0) {
        if (fuses.get(n)) sum += 1u << (n & 7);
        ++n;
    }
    // A whole byte's checksum word is the byte with its bits reversed: sixteen (or eight) bytes at a time,
    // each turned round in place, then added up.
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;  // two 64-bit sums
    for (; n + 128 <= end; n += 128) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + (n >> 3)));
        x = swap_bit_groups(x, 1, _mm_set1_epi8(0x55));
        x = swap_bit_groups(x, 2, _mm_set1_epi8(0x33));
        x = swap_bit_groups(x, 4, _mm_set1_epi8(0x0F));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(x, zero));
    }
    sum += static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#endif
    for (; n + 64 <= end; n += 64) {
        std::uint64_t x;
        std::memcpy(&x, bytes.data() + (n >> 3), sizeof x);
        x = ((x >> 1) & 0x5555555555555555ULL) | ((x & 0x5555555555555555ULL) << 1);
        x = ((x >> 2) & 0x3333333333333333ULL) | ((x & 0x3333333333333333ULL) << 2);
        x = ((x >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((x & 0x0F0F0F0F0F0F0F0FULL) << 4);
        x = (x & 0x00FF00FF00FF00FFULL) + ((x >> 8) & 0x00FF00FF00FF00FFULL);
        sum += static_cast<std::uint32_t>((x * 0x0001000100010001ULL) >> 48);
    }
    for (; n + 8 <= end; n += 8) sum += jedec_detail::kReversed[bytes[n >> 3]];
    for (; n < end; ++n)
        if (fuses.get(n)) sum += 1u << (n & 7);
    return sum;
}

}  // namespace torvex
