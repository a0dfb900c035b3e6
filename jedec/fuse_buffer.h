// The packed fuse buffer shared by the fuse-file reader, the writer and the device operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace torvex {

// 39761 bytes hold every device's map; fuse n is bit 7 - (n mod 8) of byte n / 8 (first fuse in the
// most significant bit). A fuse value 0 is a fuse to program, 1 an erased fuse.
inline constexpr std::size_t kFuseBufferBytes = 39761;
inline constexpr std::uint32_t kFuseCapacity = kFuseBufferBytes * 8;  // 318088 fuses
inline constexpr std::uint32_t kFuseLimit = kFuseCapacity - 1;        // highest fuse number a file may give

// The fuse map of one device. Its bytes live in a block kept by the thread when a buffer goes, for the
// next buffer, so that a program reading many fuse files does not hand the memory back to the system and
// fault it in again for every file. A kept block is wholly 0x00 or wholly 0xFF, so a new buffer, or one
// filled with either, costs no clearing: a buffer knows how far its bytes differ from its block's kind
// and sets back that much when it goes.
class FuseBuffer {
public:
    FuseBuffer();  // every fuse 0
    FuseBuffer(const FuseBuffer& other);
    FuseBuffer& operator=(const FuseBuffer& other);
    // `other` is left without bytes: it may only go or be assigned to.
    FuseBuffer(FuseBuffer&& other) noexcept;
    FuseBuffer& operator=(FuseBuffer&& other) noexcept;
    ~FuseBuffer();

    // Fuse n; a fuse number at or above kFuseCapacity is a programming error (std::out_of_range).
    bool get(std::uint32_t n) const;
    void set(std::uint32_t n, bool value);

    // Every byte set to `byte` (0x00 all programmed, 0xFF all erased).
    void fill(std::uint8_t byte);
    // Fuses from `first` to the end of the buffer set to 1.
    void set_ones_from(std::uint32_t first);

    // The bytes, to be changed anywhere.
    std::span<std::uint8_t, kFuseBufferBytes> bytes() {
        changed_ = kFuseBufferBytes;
        return std::span<std::uint8_t, kFuseBufferBytes>(block_, kFuseBufferBytes);
    }
    std::span<const std::uint8_t, kFuseBufferBytes> bytes() const {
        return std::span<const std::uint8_t, kFuseBufferBytes>(block_, kFuseBufferBytes);
    }
    // For a writer that reports how far it wrote (the JEDEC reader's fields): the bytes, and, before the
    // buffer is used or goes, changed_up_to(end) with the end of every byte it may have changed.
    std::uint8_t* bytes_to_report() { return block_; }
    void changed_up_to(std::size_t end) { changed_ = end > changed_ ? end : changed_; }

    friend bool operator==(const FuseBuffer& a, const FuseBuffer& b);

private:
    std::uint8_t* block_;
    bool ones_ = false;        // the block's kind: the bytes past changed_ are 0xFF, else 0
    std::size_t changed_ = 0;  // the bytes from here on are the block's kind
};

// The JEDEC fuse checksum of fuses [first, first + count): every fuse that is 1 adds 2^(n mod 8), n being
// its fuse number (fuse 8k + j is bit j of word k). Returned untruncated; a C field shows the low 16 bits.
// Precondition: first + count <= kFuseCapacity.
std::uint32_t fuse_checksum(const FuseBuffer& fuses, std::uint32_t first, std::uint32_t count);

}  // namespace torvex
