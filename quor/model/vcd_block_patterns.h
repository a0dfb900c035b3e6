// Blocks of sixteen level changes that come again with the same codes in the same places: a dense dump
// writes its channels in one order on every line, so that only the levels differ. A block seen before
// is checked against its pattern (three compares) and made by six table lookups, one per byte of the
// compare's mask.
#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvex::quor {

class BlockPatterns {
public:
    static constexpr int kChanges = 16, kBytes = 3 * kChanges;  // " 1!" each: a blank, a level, a code

    // The levels with the block at `p` (kBytes bytes that a pattern holds) made, and true; false, with
    // `levels` untouched, when no pattern holds them.
    bool apply(const char* p, std::uint32_t& levels) const {
#if defined(__SSE2__)
        const Pattern& pattern = patterns_[slot(p)];
        if (!pattern.usable) return false;
        unsigned exact = 0xFFFF;
        std::array<unsigned, 3> ones{};
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i want = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.bytes.data() + 16 * k));
            const __m128i level_low = _mm_load_si128(reinterpret_cast<const __m128i*>(kLevelLowBits.data() + 16 * k));
            // With the level's low bit set, a '0' reads as the pattern's '1' and every other byte as itself.
            exact &= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(x, level_low), want)));
            ones[static_cast<std::size_t>(k)] = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, want)));
        }
        if (exact != 0xFFFF) return false;
        const auto& t = pattern.by_byte;
        levels = (levels & ~pattern.bits) | t[0][ones[0] & 0xFF] | t[1][ones[0] >> 8] | t[2][ones[1] & 0xFF] |
                 t[3][ones[1] >> 8] | t[4][ones[2] & 0xFF] | t[5][ones[2] >> 8];
        return true;
#else
        (void)p;
        (void)levels;
        return false;
#endif
    }

    // Takes the block at `p` (blanks, levels '0' or '1', codes: checked by the caller) as a pattern, its
    // codes' bits given by `bit_of(code)`, when its slot has none or has missed a few times since (a dump
    // whose blocks differ then pays for a pattern only now and then). A block that names a channel twice
    // is none.
    template <class BitOf>
    void learn(const char* p, const BitOf& bit_of) {
        Pattern& pattern = patterns_[slot(p)];
        if (pattern.usable && ++pattern.misses < kMissesBeforeRelearning) return;
        pattern = Pattern{};
        for (int i = 0; i < kBytes; ++i) pattern.bytes[static_cast<std::size_t>(i)] = i % 3 == 1 ? '1' : p[i];
        std::array<std::uint32_t, kChanges> bits{};
        for (std::size_t j = 0; j < bits.size(); ++j) {
            bits[j] = bit_of(p[3 * j + 2]);
            if ((pattern.bits & bits[j]) != 0) return;
            pattern.bits |= bits[j];
        }
        // Byte m of the compare mask covers the block's bytes 8m .. 8m + 7: its blanks' and codes' bits
        // are always set, its levels' bits (at most three) are those of the levels at '1'.
        for (std::size_t m = 0; m < pattern.by_byte.size(); ++m) {
            unsigned fixed = 0, level_bits = 0;
            for (unsigned i = 0; i < 8; ++i) ((8 * m + i) % 3 == 1 ? level_bits : fixed) |= 1u << i;
            for (unsigned set = level_bits;; set = (set - 1) & level_bits) {  // every subset of the level bits
                std::uint32_t made = 0;
                for (unsigned i = 0; i < 8; ++i)
                    if ((set >> i) & 1u) made |= bits[(8 * m + i) / 3];
                pattern.by_byte[m][fixed | set] = made;
                if (set == 0) break;
            }
        }
        pattern.usable = true;
    }

private:
    static constexpr int kSlots = 4, kMissesBeforeRelearning = 4;
    static constexpr std::array<char, kBytes> kLevelLowBits = [] {
        std::array<char, kBytes> low{};
        for (int i = 1; i < kBytes; i += 3) low[static_cast<std::size_t>(i)] = 1;
        return low;
    }();

    struct Pattern {
        alignas(16) std::array<char, kBytes> bytes{};  // the block with every level '1'
        std::uint32_t bits = 0;                        // of all its channels
        // The bits set to '1' by the levels each byte of the compare mask shows, by that byte.
        std::array<std::array<std::uint32_t, 256>, 6> by_byte{};
        int misses = 0;
        bool usable = false;
    };

    // Blocks with different first codes (the halves of a line of 32 changes) keep patterns of their own.
    static std::size_t slot(const char* p) {
        const auto code = static_cast<unsigned char>(p[2]);
        return (code ^ (code >> 4)) & (kSlots - 1);
    }

    alignas(16) std::array<Pattern, kSlots> patterns_{};
};

}  // namespace torvex::quor
