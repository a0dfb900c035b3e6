// The pattern, where it came out, and reading numbers out of what was read.
#include "doctor/internal/walk.h"

namespace torvex::doctor {

// Makes a repeatable pattern and interprets what a chain returns. The shift register starts from a
// fixed value, so equal counts give equal bits. pattern_offset relies on comparing the sent bits
// with the read ones, and the remaining functions take levels and numbers from such reads.
Bits pattern_bits(std::size_t count) {
    Bits bits(count);
    std::uint16_t lfsr = 0xACE1u;
    for (std::size_t i = 0; i < count; ++i) {
        bits[i] = static_cast<std::uint8_t>(lfsr & 1u);
        const unsigned bit = ((lfsr >> 0) ^ (lfsr >> 2) ^ (lfsr >> 3) ^ (lfsr >> 5)) & 1u;
        lfsr = static_cast<std::uint16_t>((lfsr >> 1) | (bit << 15));
    }
    return bits;
}

std::optional<std::size_t> pattern_offset(const Bits& in, const Bits& out) {
    if (out.size() < kPatternMatchBits) return std::nullopt;
    for (std::size_t j = 0; j + kPatternMatchBits <= out.size(); ++j) {
        bool match = true;
        // The whole tail from j must match, and `in` must be long enough to cover it; 100 bits
        // read allow offsets 0 to 52.
        for (std::size_t t = 0; j + t < out.size() && match; ++t) match = t < in.size() && out[j + t] == in[t];
        if (match) return j;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> constant_level(const Bits& out, std::size_t from) {
    if (from >= out.size()) return std::nullopt;
    for (std::size_t i = from + 1; i < out.size(); ++i)
        if (out[i] != out[from]) return std::nullopt;
    return out[from];
}

std::uint32_t bits_value(const Bits& bits, std::size_t first, std::size_t count) {
    std::uint32_t value = 0;
    // `count` must not exceed 32, the width being shifted; bits 0, 1, 1 give 6.
    for (std::size_t i = 0; i < count && first + i < bits.size(); ++i)
        value |= static_cast<std::uint32_t>(bits[first + i] & 1u) << i;
    return value;
}

}  // namespace torvex::doctor
