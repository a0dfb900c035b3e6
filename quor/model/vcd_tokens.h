// The words of a Value Change Dump: whitespace-separated tokens (whitespace as a C-locale stream skips
// it), with two short cuts for what fills a dense dump: a level change of a one-character code ("1!") and
// a plain time stamp ("#2400"), each read without making a token of it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "quor/model/vcd_block_patterns.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvex::quor {

// The level word's bit of each one-character identifier code (0 for a code no kept signal has); and the
// same bits looked up by the two bytes of a change as they stand in the text (a level '0' or '1', then
// a printable code '!' .. '~'), in the low half of the entry for '1' and in the high half for '0', so
// that a block of changes is an OR of entries. The entries of a code lie side by side, at twice the code
// and the level's low bit.
class CodeBits {
public:
    void set(char code, std::uint32_t bit) {
        bits_[index(code)] = bit;
        if (code < '!' || code > '~') return;
        by_change_[2 * index(code) + 1] = bit;
        by_change_[2 * index(code)] = std::uint64_t{bit} << 32;
    }
    std::uint32_t bit(char code) const { return bits_[index(code)]; }
    // The entry of the change at `p` (a level '0' or '1', then a code '!' .. '~').
    std::uint64_t change(const char* p) const {
        return by_change_[2 * index(p[1]) + (static_cast<unsigned char>(p[0]) & 1u)];
    }

private:
    static std::size_t index(char code) { return static_cast<unsigned char>(code); }
    std::array<std::uint32_t, 256> bits_{};
    std::array<std::uint64_t, 256> by_change_{};
};

class VcdTokens {
public:
    explicit VcdTokens(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // The line (from 1) the last token taken stands on; counted only when asked (for an error).
    int line() const { return 1 + static_cast<int>(std::count(begin_, p_, '\n')); }

    bool next(std::string_view& token) {
        skip_space();
        if (p_ == end_) return false;
        const char* first = p_;
        while (p_ != end_ && !is_space(*p_)) ++p_;
        token = std::string_view(first, static_cast<std::size_t>(p_ - first));
        return true;
    }

    // Collects the tokens up to "$end"; false when the file ends first.
    bool until_end(std::vector<std::string_view>& words) {
        words.clear();
        std::string_view t;
        while (next(t)) {
            if (t == "$end") return true;
            words.push_back(t);
        }
        return false;
    }

    // Takes the level changes of one-character codes that stand next and returns `levels` with them made;
    // stops before any other token.
    [[gnu::always_inline]] std::uint32_t level_changes(std::uint32_t levels, const CodeBits& codes) {
        const char* p = p_;
        const auto change = [&](char level, char code) {
            const std::uint32_t bit = codes.bit(code);
            levels = (levels & ~bit) | (bit & (0u - static_cast<std::uint32_t>(level & 1)));
        };
        for (;;) {
            // Sixteen at a time (a dense dump's lines): gathered independently of each other and made at
            // once, which holds unless a code changes to both levels in the block; then one by one.
            while (end_ - p > 48 && (kind(p[1]) & kLevel) && (kind(p[48]) & kSeparator)) {
                if (patterns_.apply(p, levels)) {
                    p += 48;
                    continue;
                }
                if (!sixteen_level_changes_at(p)) break;
                std::uint64_t both = 0;  // the low half: bit c - 1 for a '1' of channel c; the high half: for a '0'
#pragma GCC unroll 16
                for (int j = 0; j < 48; j += 3) both |= codes.change(p + j + 1);
                const auto high = static_cast<std::uint32_t>(both), low = static_cast<std::uint32_t>(both >> 32);
                if ((high & low) == 0) {
                    levels = (levels & ~low) | high;
                    patterns_.learn(p, [&codes](char code) { return codes.bit(code); });
                } else {
                    for (int j = 0; j < 48; j += 3) change(p[j + 1], p[j + 2]);
                }
                p += 48;
            }
            if (end_ - p >= 2 && p[0] == '\n' && p[1] == '#') break;                       // a time stamp's line next
            while (end_ - p >= 16 && (kind(p[1]) & kLevel) && five_level_changes_at(p)) {  // five at a time
                for (int j = 0; j < 15; j += 3) change(p[j + 1], p[j + 2]);
                p += 15;
            }
            // The usual form: a blank or a line end on either side (one branch for the four bytes).
            if (end_ - p >= 4) {
                const unsigned before = kind(p[0]), level = kind(p[1]), code = kind(p[2]), after = kind(p[3]);
                if ((before & after & kSeparator) / kSeparator & (level & kLevel) / kLevel & ~code & kSpace) {
                    change(p[1], p[2]);
                    p += 3;
                    continue;
                }
            }
            while (p != end_ && is_space(*p)) ++p;
            if (end_ - p < 2 || !(kind(p[0]) & kLevel) || (kind(p[1]) & kSpace) ||
                (end_ - p > 2 && !(kind(p[2]) & kSpace)))
                break;
            change(p[0], p[1]);
            p += 2;
        }
        p_ = p;
        return levels;
    }

    // A time stamp of plain decimal digits (at most 18) that stands next: its value and its token, and
    // true. False, and nothing taken, for any other token.
    bool next_plain_time(std::int64_t& time, std::string_view& token) {
        skip_space();
        if (p_ == end_ || *p_ != '#') return false;
        const char* q = p_ + 1;
        if (const auto [value, digits] = eight_digits(q); digits != 0 && is_space(q[digits])) {
            token = std::string_view(p_, static_cast<std::size_t>(digits + 1));
            time = value;
            p_ = q + digits;
            return true;
        }
        std::uint64_t v = 0;
        for (unsigned digit; q != end_ && (digit = static_cast<unsigned char>(*q) - unsigned{'0'}) <= 9; ++q)
            v = v * 10 + digit;
        const auto digits = q - p_ - 1;
        if (digits < 1 || digits > 18 || (q != end_ && !is_space(*q))) return false;
        token = std::string_view(p_, static_cast<std::size_t>(q - p_));
        time = static_cast<std::int64_t>(v);
        p_ = q;
        return true;
    }

private:
    static constexpr std::uint8_t kSpace = 1, kSeparator = 2, kLevel = 4;
    static constexpr std::array<std::uint8_t, 256> kKinds = [] {
        std::array<std::uint8_t, 256> kinds{};
        for (char c : {'\t', '\n', '\v', '\f', '\r', ' '}) kinds[static_cast<unsigned char>(c)] = kSpace;
        kinds[' '] |= kSeparator;
        kinds['\n'] |= kSeparator;
        kinds['0'] = kinds['1'] = kLevel;
        return kinds;
    }();
    // Whether the 16 bytes from `p` are five changes in the usual form, a blank or line end before each
    // and after the last.
    static bool five_level_changes_at(const char* p) {
#if defined(__SSE2__)
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blank = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
        const __m128i from_tab = _mm_sub_epi8(x, _mm_set1_epi8('\t'));  // tab .. carriage return: 0 .. 4
        const __m128i space = _mm_or_si128(blank, _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8(4)), from_tab));
        const unsigned separators =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank, _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')))));
        const unsigned levels = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(1)), _mm_set1_epi8('1'))));
        const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(space));
        return (separators & 0x9249u) == 0x9249u && (levels & 0x2492u) == 0x2492u && (spaces & 0x4924u) == 0;
#else
        return false;
#endif
    }

    // Whether the 49 bytes from `p` are sixteen changes of one-character codes, each after a blank, and a
    // blank or line end after the last. Each byte is held to its range (blank; 0 or 1; a printable code)
    // by one subtraction and one unsigned compare.
    static bool sixteen_level_changes_at(const char* p) {
#if defined(__SSE2__)
        static constexpr auto kRanges = [] {
            std::array<std::array<char, 48>, 2> ranges{};  // the lowest byte of each place, and the width above
            for (int i = 0; i < 48; ++i) {
                ranges[0][i] =
                    "\x20"
                    "0!"[i % 3];
                ranges[1][i] = "\x00\x01\x5d"[i % 3];  // '!' .. '~' for a code
            }
            return ranges;
        }();
        unsigned all = 0xFFFF;
        for (int k = 0; k < 3; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i above =
                _mm_sub_epi8(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRanges[0][16 * k])));
            const __m128i width = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRanges[1][16 * k]));
            all &= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(above, width), above)));
        }
        return all == 0xFFFF && (kind(p[48]) & kSeparator) != 0;
#else
        return false;
#endif
    }

    // The value of the first 1 .. 8 decimal digits at `q` and their count (0: no digit there, or fewer
    // than 9 bytes left, so that a digit found here always has a byte after it). The loop's end is
    // foreseen by the processor (a dump's time stamps grow a digit only now and then).
    std::pair<std::uint32_t, int> eight_digits(const char* q) const {
        if (end_ - q < 9) return {0, 0};
        int digits = 0;
        std::uint32_t value = 0;
        for (unsigned digit; digits < 8 && (digit = static_cast<unsigned char>(q[digits]) - unsigned{'0'}) <= 9;
             ++digits)
            value = value * 10 + digit;
        return {value, digits};
    }

    static std::uint8_t kind(char c) {
        return kKinds[static_cast<unsigned char>(c)];
    }
    static bool is_space(char c) {
        return (kind(c) & kSpace) != 0;
    }
    void skip_space() {
        while (p_ != end_ && is_space(*p_)) ++p_;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    BlockPatterns patterns_;
};

}  // namespace torvex::quor
