// The fuses of one L field gathered in a 64-bit register and stored whole bytes at a time, with the
// defined map marked and counted in the same stores (private to jedec/).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "jedec/internal/bit_tables.h"

namespace torvex::jedec_detail {

// Every byte of a 32-bit word with its bits in the opposite order (the bytes stay where they are).
constexpr std::uint32_t reverse_bits_in_bytes(std::uint32_t x) {
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    return ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
}

// Four bytes in memory order as one number, the first byte lowest, and back.
inline std::uint32_t load_bytes_32(const std::uint8_t* p) {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = std::byteswap(w);
    return w;
}
inline void store_bytes_32(std::uint8_t* p, std::uint32_t w) {
    if constexpr (std::endian::native == std::endian::big) w = std::byteswap(w);
    std::memcpy(p, &w, sizeof w);
}

// Fuses from a start fuse on, in file order. The register holds them first fuse in bit 0 (the order the
// characters come in); a store turns each byte round to the buffer's first-fuse-in-bit-7 layout. The
// register starts at the start fuse's byte with the fuses before it in that byte as the buffer has them,
// so every store but the last is of whole bytes; the last merges its byte with the fuses after it.
class FuseSink {
public:
    FuseSink(std::uint8_t* fuses, std::uint8_t* defined, std::uint32_t first)
        : fuses_(fuses), defined_(defined), byte_(first >> 3), have_(first & 7), head_(first & 7) {
        if (head_ != 0) bits_ = kReversed[fuses_[byte_]] & ((1u << head_) - 1);
    }

    // The fuse the next digit goes to.
    std::uint32_t next_fuse() const { return byte_ * 8 + have_; }

    // `count` (0..32) fuses, the first in bit 0 of `values` (bits past them are ignored). The caller has
    // made sure that they fit below kFuseCapacity.
    void put(std::uint32_t values, unsigned count) {
        bits_ |= (values & ((std::uint64_t{1} << count) - 1)) << have_;
        have_ += count;
        if (have_ >= 32) store_word();
    }

    // Stores what is left (a part byte merged with the fuses after it). Returns the fuses defined for the
    // first time by this sink.
    std::uint32_t finish() {
        const std::uint32_t fuses = reverse_bits_in_bytes(static_cast<std::uint32_t>(bits_));
        for (unsigned k = 0; k * 8 < have_; ++k) {
            const unsigned valid = have_ - k * 8 < 8 ? have_ - k * 8 : 8;
            const unsigned skip = k == 0 ? head_ : 0;
            // This field's fuses of the byte, in the buffer's layout (first fuse in bit 7).
            const auto mask = static_cast<std::uint8_t>((0xFF00u >> valid) & (0xFFu >> skip));
            std::uint8_t& f = fuses_[byte_ + k];
            std::uint8_t& d = defined_[byte_ + k];
            f = static_cast<std::uint8_t>((f & ~mask) | ((fuses >> (8 * k)) & mask));
            added_ += 8u - kZeroBits[mask & ~d & 0xFFu];
            d = static_cast<std::uint8_t>(d | mask);
        }
        byte_ += have_ / 8;
        have_ %= 8;
        head_ = 0;
        return added_;
    }

private:
    void store_word() {
        store_bytes_32(fuses_ + byte_, reverse_bits_in_bytes(static_cast<std::uint32_t>(bits_)));
        // The fuses before the start fuse in its byte are not this field's to define.
        const std::uint32_t mine = ~((0xFF00u >> head_) & 0xFFu);
        const std::uint32_t before = load_bytes_32(defined_ + byte_);
        // Mostly none of the fuses were defined before, or all were (an F fill, a field given twice).
        if (const std::uint32_t fresh = mine & ~before; fresh != 0) {
            if (fresh == mine)
                added_ += 32 - head_;
            else
                for (unsigned k = 0; k < 4; ++k) added_ += 8u - kZeroBits[(fresh >> (8 * k)) & 0xFFu];
            store_bytes_32(defined_ + byte_, before | mine);
        }
        head_ = 0;
        bits_ >>= 32;
        have_ -= 32;
        byte_ += 4;
    }

    std::uint8_t* fuses_;
    std::uint8_t* defined_;
    std::uint64_t bits_ = 0;
    std::uint32_t byte_;  // the buffer byte that bit 0 of bits_ belongs to
    unsigned have_;       // bits held, the head included
    unsigned head_;       // fuses of the first byte before the start fuse (only until the first store)
    std::uint32_t added_ = 0;
};

}  // namespace torvex::jedec_detail
