// Fuse access in the packed buffer and the JEDEC fuse checksum over it.
#include "jedec/fuse_buffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jedec/internal/bit_tables.h"
#include "jedec/internal/fuse_blocks.h"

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

FuseBuffer::FuseBuffer() : block_(fuse_blocks::take(false)) {}

FuseBuffer::FuseBuffer(const FuseBuffer& other)
    : block_(fuse_blocks::take(other.ones_)), ones_(other.ones_), changed_(other.changed_) {
    if (changed_ > 0) std::memcpy(block_, other.block_, changed_);
}

FuseBuffer& FuseBuffer::operator=(const FuseBuffer& other) {
    if (this == &other) return *this;
    if (block_ == nullptr || ones_ != other.ones_) {
        fuse_blocks::give(block_, ones_, changed_);
        block_ = fuse_blocks::take(other.ones_);
        ones_ = other.ones_;
        changed_ = 0;
    }
    // Past its own end `other` is the kind both blocks are: copying that far sets back what this buffer
    // changed beyond it.
    if (const std::size_t end = std::max(changed_, other.changed_); end > 0) std::memcpy(block_, other.block_, end);
    changed_ = other.changed_;
    return *this;
}

FuseBuffer::FuseBuffer(FuseBuffer&& other) noexcept
    : block_(other.block_), ones_(other.ones_), changed_(other.changed_) {
    other.block_ = nullptr;
    other.changed_ = 0;
}

FuseBuffer& FuseBuffer::operator=(FuseBuffer&& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(ones_, other.ones_);
    std::swap(changed_, other.changed_);
    return *this;
}

FuseBuffer::~FuseBuffer() {
    fuse_blocks::give(block_, ones_, changed_);
}

bool operator==(const FuseBuffer& a, const FuseBuffer& b) {
    const std::size_t differ = a.ones_ == b.ones_ ? std::max(a.changed_, b.changed_) : kFuseBufferBytes;
    return std::memcmp(a.block_, b.block_, differ) == 0;
}

bool FuseBuffer::get(std::uint32_t n) const {
    check_fuse(n);
    return (block_[n >> 3] & (0x80u >> (n & 7))) != 0;
}

void FuseBuffer::set(std::uint32_t n, bool value) {
    check_fuse(n);
    const auto mask = static_cast<std::uint8_t>(0x80u >> (n & 7));
    changed_up_to((n >> 3) + 1);
    std::uint8_t& byte = block_[n >> 3];
    byte = value ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

void FuseBuffer::fill(std::uint8_t byte) {
    if (byte != 0x00 && byte != 0xFF) {
        std::memset(block_, byte, kFuseBufferBytes);
        changed_ = kFuseBufferBytes;
        return;
    }
    const bool ones = byte == 0xFF;
    if (ones == ones_) {
        std::memset(block_, byte, changed_);
    } else {
        fuse_blocks::give(block_, ones_, changed_);
        block_ = fuse_blocks::take(ones);
        ones_ = ones;
    }
    changed_ = 0;
}

void FuseBuffer::set_ones_from(std::uint32_t first) {
    if (first >= kFuseCapacity) return;
    const std::size_t byte = first >> 3;
    if (!ones_) {
        // Onto a block of ones, with the bytes before `first` (and its own byte) copied.
        std::uint8_t* ones = fuse_blocks::take(true);
        std::memcpy(ones, block_, byte + 1);
        fuse_blocks::give(block_, false, changed_);
        block_ = ones;
        ones_ = true;
    } else if (changed_ > byte + 1) {
        std::memset(block_ + byte + 1, 0xFF, changed_ - byte - 1);
    }
    block_[byte] = static_cast<std::uint8_t>(block_[byte] | (0xFFu >> (first & 7)));
    changed_ = byte + 1;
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
