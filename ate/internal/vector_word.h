// A vector's five columns packed in one machine word, and the text written from words: a run writes
// millions of vectors, and a tester line put together in a register goes to the text in one or two stores
// (a line gathered byte by byte in memory and copied as one piece would stall the copy on its own stores).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ate/internal/vector_line.h"

namespace torvex::ate {

// Column c (ISPEN, MODE, SCLK, SDI, SDO) in byte c, counted from the least significant; bytes 5 to 7 are 0.
using VectorWord = std::uint64_t;

constexpr VectorWord kColumnsMask = 0xFF'FFFF'FFFFull;

constexpr VectorWord column_mask(std::size_t column) {
    return VectorWord{0xFF} << (8 * column);
}
constexpr VectorWord at_column(std::size_t column, char c) {
    return VectorWord{static_cast<unsigned char>(c)} << (8 * column);
}
constexpr char column_of(VectorWord v, std::size_t column) {
    return static_cast<char>((v >> (8 * column)) & 0xFF);
}
// The same vector with `column` holding `c`.
constexpr VectorWord with_column(VectorWord v, std::size_t column, char c) {
    return (v & ~column_mask(column)) | at_column(column, c);
}

constexpr VectorWord vector_word(char ispen, char mode, char sclk, char sdi, char sdo) {
    return at_column(kIspenColumn, ispen) | at_column(kModeColumn, mode) | at_column(kSclkColumn, sclk) |
           at_column(kSdiColumn, sdi) | at_column(kSdoColumn, sdo);
}
// The first five characters of `text` (which has at least five).
constexpr VectorWord vector_word(std::string_view text) {
    return vector_word(text[0], text[1], text[2], text[3], text[4]);
}

constexpr VectorWord kEveryByte = 0x0101'0101'0101'0101ull;

// Whether any of the five columns holds `c`: a column equal to it is a zero byte of v ^ c.
constexpr bool any_column_is(VectorWord v, char c) {
    const VectorWord x = v ^ ((kEveryByte * static_cast<unsigned char>(c)) & kColumnsMask);
    return ((x - (kEveryByte & kColumnsMask)) & ~x & ((kEveryByte * 0x80) & kColumnsMask)) != 0;
}

// The eight bytes of `text` (least significant first) at `at`; returns `at` + `advance`, the bytes past
// it being scratch that the next store overwrites (the text has room for them).
inline char* put_word(char* at, std::uint64_t text, std::size_t advance) {
    if constexpr (std::endian::native == std::endian::big) text = std::byteswap(text);
    std::memcpy(at, &text, sizeof text);
    return at + advance;
}

}  // namespace torvex::ate
