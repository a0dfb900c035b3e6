// The words of a Value Change Dump: whitespace-separated tokens (whitespace as a C-locale stream skips
// it), with two short cuts for what fills a dense dump: a level change of a one-character code ("1!") and
// a plain time stamp ("#2400"), each read without making a token of it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvex::quor {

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

    // Takes the level changes of one-character codes that stand next and returns `levels` with them made
    // (bit_of(code): the code's bit in the level word, 0 for none); stops before any other token.
    template <class BitOf>
    std::uint32_t level_changes(std::uint32_t levels, BitOf&& bit_of) {
        const char* p = p_;
        const auto change = [&](char level, char code) {
            const std::uint32_t bit = bit_of(code);
            levels = (levels & ~bit) | (bit & (0u - static_cast<std::uint32_t>(level & 1)));
        };
        for (;;) {
            while (end_ - p >= 16 && five_level_changes_at(p)) {  // lines of such changes, five at a time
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
};

}  // namespace torvex::quor
