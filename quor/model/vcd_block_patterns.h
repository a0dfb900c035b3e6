// Blocks of sixteen level changes that come again with the same codes in the same places: a dense dump
// writes its channels in one order on every line, so that only the levels differ. A block seen before
// is checked against its pattern (three compares) and made by four table lookups, one per four changes.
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
        std::uint64_t exact = 0, ones = 0;
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i want = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.bytes.data() + 16 * k));
            const __m128i level_low = _mm_load_si128(reinterpret_cast<const __m128i*>(kLevelLowBits.data() + 16 * k));
            // With the level's low bit set, a '0' reads as the pattern's '1' and every other byte as itself.
            exact |= std::uint64_t{static_cast<std::uint16_t>(
                         _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(x, level_low), want)))}
                     << (16 * k);
            ones |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, want)))} << (16 * k);
        }
        if (exact != kAllBytes) return false;
        const unsigned high = gather_levels(ones);
        levels = (levels & ~pattern.bits) | pattern.by_four[0][high & 15] | pattern.by_four[1][(high >> 4) & 15] |
                 pattern.by_four[2][(high >> 8) & 15] | pattern.by_four[3][high >> 12];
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
        for (std::size_t group = 0; group < 4; ++group)
            for (unsigned v = 1; v < 16; ++v)
                pattern.by_four[group][v] =
                    pattern.by_four[group][v & (v - 1)] | bits[4 * group + static_cast<std::size_t>(__builtin_ctz(v))];
        pattern.usable = true;
    }

private:
    static constexpr int kSlots = 4, kMissesBeforeRelearning = 4;
    static constexpr std::uint64_t kAllBytes = (std::uint64_t{1} << kBytes) - 1;
    static constexpr std::array<char, kBytes> kLevelLowBits = [] {
        std::array<char, kBytes> low{};
        for (int i = 1; i < kBytes; i += 3) low[static_cast<std::size_t>(i)] = 1;
        return low;
    }();

    struct Pattern {
        alignas(16) std::array<char, kBytes> bytes{};            // the block with every level '1'
        std::uint32_t bits = 0;                                  // of all its channels
        std::array<std::array<std::uint32_t, 16>, 4> by_four{};  // the bits set by changes 4g .. 4g + 3 to '1'
        int misses = 0;
        bool usable = false;
    };

    // Blocks with different first codes (the halves of a line of 32 changes) keep patterns of their own.
    static std::size_t slot(const char* p) {
        const auto code = static_cast<unsigned char>(p[2]);
        return (code ^ (code >> 4)) & (kSlots - 1);
    }

    // The sixteen level bits (bit j for change j's '1') from the byte compare mask, whose bit 3j + 1 is
    // that level's: every third bit gathered to the bottom.
    static unsigned gather_levels(std::uint64_t mask) {
        std::uint64_t x = (mask >> 1) & 0x249249249249u;
        x = (x | (x >> 2)) & 0x0C30C30C30C3u;
        x = (x | (x >> 4)) & 0x00F00F00F00Fu;
        x = (x | (x >> 8)) & 0x0000FF0000FFu;
        x = (x | (x >> 16)) & 0xFFFFu;
        return static_cast<unsigned>(x);
    }

    alignas(16) std::array<Pattern, kSlots> patterns_{};
};

}  // namespace torvex::quor
