// The vectors of a data phase eight bits at a time: a row of fuse data is shifted one clocked vector a
// bit, "00C" with the SDI level and the SDO expectation, and a run writes millions of them. Each column
// comes from a table by the byte its bits are in; the stream's bits are read a byte at a time.
#pragma once

#include <array>
#include <cstdint>

#include "ate/internal/vector_line.h"
#include "ate/internal/vector_word.h"
#include "stream/turbo_stream.h"

namespace torvex::ate {

// The stream's stored bits from a position on, one or eight at a time (first bit the most significant).
class StreamBits {
public:
    StreamBits(const stream::TurboStream& stream, std::uint64_t position) : stream_(stream), position_(position) {}
    unsigned next() {
        const unsigned one = byte_at(position_ / 8) >> (7 - position_ % 8) & 1u;
        ++position_;
        return one;
    }
    unsigned next8() {
        const auto shift = static_cast<unsigned>(position_ % 8);
        const std::uint64_t first = position_ / 8;
        position_ += 8;
        if (shift == 0) return byte_at(first);
        return (byte_at(first) << shift | byte_at(first + 1) >> (8 - shift)) & 0xFFu;
    }

private:
    // Byte k of the stored bits; 0 past the last block.
    unsigned byte_at(std::uint64_t k) const {
        const std::uint64_t block = k / stream::kChunkBytes;
        return block < stream_.chunk_count() ? stream_.chunk(block)[k % stream::kChunkBytes] : 0u;
    }
    const stream::TurboStream& stream_;
    std::uint64_t position_;
};

namespace data_vectors_detail {

using Eight = std::array<VectorWord, 8>;

// By (level before << 8 | SDI byte): vector j's SDI is bit j - 1 of the byte, vector 0's the level before.
constexpr std::array<Eight, 512> sdi_columns() {
    std::array<Eight, 512> table{};
    for (unsigned index = 0; index < table.size(); ++index)
        for (unsigned j = 0; j < 8; ++j) {
            const unsigned bit = j == 0 ? index >> 8 : index >> (8 - j) & 1u;
            table[index][j] = at_column(kSdiColumn, bit != 0 ? '1' : '0');
        }
    return table;
}
// By the byte of B: vector j expects bit j of it, high or low.
constexpr std::array<Eight, 256> expected_columns() {
    std::array<Eight, 256> table{};
    for (unsigned byte = 0; byte < table.size(); ++byte)
        for (unsigned j = 0; j < 8; ++j)
            table[byte][j] = at_column(kSdoColumn, (byte >> (7 - j) & 1u) != 0 ? 'H' : 'L');
    return table;
}
inline constexpr std::array<Eight, 512> kSdiColumns = sdi_columns();
inline constexpr std::array<Eight, 256> kExpectedColumns = expected_columns();

}  // namespace data_vectors_detail

// Eight clocked vectors at `into`: SDI from `sdi_byte` after the level `before` (0 or 1), SDO comparing
// `held_byte` when `compare`, else not compared.
inline void eight_vectors(VectorWord* into, unsigned before, unsigned sdi_byte, unsigned held_byte, bool compare) {
    using namespace data_vectors_detail;
    const Eight& sdi = kSdiColumns[before << 8 | sdi_byte];
    constexpr VectorWord kClock = vector_word('0', '0', 'C', 0, 0);
    if (compare) {
        const Eight& expected = kExpectedColumns[held_byte];
        for (unsigned j = 0; j < 8; ++j) into[j] = kClock | sdi[j] | expected[j];
    } else {
        for (unsigned j = 0; j < 8; ++j) into[j] = kClock | sdi[j] | at_column(kSdoColumn, 'X');
    }
}

}  // namespace torvex::ate
