// Character classes and the byte cursor the fuse-file readers share, and the STX and ETX the writer puts
// (private to jedec/).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvex::jedec_detail {

inline constexpr int kStx = 0x02;
inline constexpr int kEtx = 0x03;
inline constexpr int kEnd = -1;  // past the last byte

// White space as the C library knows it: space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool is_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A text character: printable ASCII or white space. STX, ETX, other control codes, bytes above 0x7E and
// the end of the bytes are not.
constexpr bool is_text(int c) {
    return (c >= 0x20 && c <= 0x7E) || is_space(c);
}

constexpr int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr int to_upper(int c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    int peek() const { return pos_ < bytes_.size() ? bytes_[pos_] : kEnd; }
    int peek_at(std::size_t k) const { return k < remaining() ? bytes_[pos_ + k] : kEnd; }
    int next() { return pos_ < bytes_.size() ? bytes_[pos_++] : kEnd; }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    const std::uint8_t* here() const { return bytes_.data() + pos_; }
    void advance(std::size_t n) { pos_ += n; }

    void skip_space() {
        while (is_space(peek())) ++pos_;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

#if defined(__SSE2__)
// The bytes of the 16 at `p` that are text characters, bit k for byte k; with `stop` (a text character)
// left out.
inline unsigned text_bytes_16(const std::uint8_t* p, char stop = 0) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compares: a byte above 0x7F is negative, below both ranges.
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x7F)));
    const __m128i space =
        _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('\t' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('\r' + 1)));
    const __m128i text = _mm_andnot_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(stop)), _mm_or_si128(printable, space));
    return static_cast<unsigned>(_mm_movemask_epi8(text));
}
#endif

// Moves the cursor over text characters other than `stop`, sixteen at a time where it can, up to the
// first byte that is not one (or near the end of the bytes, where a caller reads on byte by byte).
inline void skip_text(Cursor& cursor, char stop = 0) {
#if defined(__SSE2__)
    while (cursor.remaining() >= 16) {
        const unsigned text = text_bytes_16(cursor.here(), stop);
        // A step of 16 whatever the bytes were, so that the next load need not wait for this one's count.
        if (text != 0xFFFF) return cursor.advance(static_cast<std::size_t>(std::countr_one(text)));
        cursor.advance(16);
    }
#else
    static_cast<void>(cursor), static_cast<void>(stop);
#endif
}

// Finds the STX that starts the transmission: every byte before it must be a text character. Leaves the
// cursor after the STX and returns true; false when a non-text byte (or the end) comes first.
inline bool skip_to_stx(Cursor& cursor) {
    skip_text(cursor);  // notes of a few pages come before STX in some files
    for (;;) {
        const int c = cursor.next();
        if (c == kStx) return true;
        if (!is_text(c)) return false;
    }
}

}  // namespace torvex::jedec_detail
