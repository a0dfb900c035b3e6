// A count kept as decimal digits in a register: the tester formats write a running number on every
// vector or every tenth one, and counting on in the digits costs less than converting the number each
// time (a digit changed in memory and read back as a word would also stall the read on the store).
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>

#include "ate/internal/vector_word.h"

namespace torvex::ate {

class DecimalCount {
public:
    // The most put() writes, scratch included.
    static constexpr std::size_t kMostPut = 20 + 8;

    DecimalCount() = default;
    explicit DecimalCount(std::uint64_t start) : high_(start / 100'000'000) {
        std::uint64_t low = start % 100'000'000;
        for (int k = 0; k < 8; ++k, low /= 10) low_ += (low % 10) << (8 * k);
    }

    // One more. Digit k of the low eight is byte k of low_, held as 0xF6 + digit, so that adding 1 to
    // the word carries from digit to digit by itself: a 9 (0xFF) carries and wraps to 0x00, and such bytes
    // are then set back to 0xF6 (a 0).
    void increment() {
        const std::uint64_t next = low_ + 1;
        if (next == 0) {  // 99999999 and one more
            ++high_;
            low_ = kZeros;
            return;
        }
        const std::uint64_t low7 = kEveryByte * 0x7F;
        const std::uint64_t wrapped = ~(((next & low7) + low7) | next | low7);  // 0x80 in each 0x00 byte
        low_ = next | (wrapped >> 7) * 0xF6;
    }
    // Writes the count in decimal at `at` (at most kMostPut characters, scratch past the digits included)
    // and returns the end of the digits.
    char* put(char* at) const {
        const std::uint64_t digits = low_ - kZeros;  // digit k in byte k
        // The characters with the most significant of the eight first (in the lowest byte).
        const std::uint64_t text = std::byteswap(digits + kEveryByte * '0');
        if (high_ != 0) return put_word(std::to_chars(at, at + 20, high_).ptr, text, 8);
        const int significant = digits == 0 ? 1 : (64 - std::countl_zero(digits) + 7) / 8;
        return put_word(at, text >> (8 * (8 - significant)), static_cast<std::size_t>(significant));
    }

private:
    static constexpr std::uint64_t kZeros = kEveryByte * 0xF6;
    std::uint64_t low_ = kZeros;  // the low eight digits
    std::uint64_t high_ = 0;      // the count over 10^8
};

}  // namespace torvex::ate
