// Character classes and the byte cursor the fuse-file readers share, and the STX and ETX the writer puts
// (private to jedec/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

// Finds the STX that starts the transmission: every byte before it must be a text character. Leaves the
// cursor after the STX and returns true; false when a non-text byte (or the end) comes first.
inline bool skip_to_stx(Cursor& cursor) {
    for (;;) {
        const int c = cursor.next();
        if (c == kStx) return true;
        if (!is_text(c)) return false;
    }
}

}  // namespace torvex::jedec_detail
