// The packed fuse buffer shared by the fuse-file reader, the writer and the device operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace torvex {

// 39761 bytes hold every device's map; fuse n is bit 7 - (n mod 8) of byte n / 8 (first fuse in the
// most significant bit). A fuse value 0 is a fuse to program, 1 an erased fuse.
inline constexpr std::size_t kFuseBufferBytes = 39761;
inline constexpr std::uint32_t kFuseCapacity = kFuseBufferBytes * 8;  // 318088 fuses
inline constexpr std::uint32_t kFuseLimit = kFuseCapacity - 1;        // highest fuse number a file may give

class FuseBuffer {
public:
    FuseBuffer() : bytes_(kFuseBufferBytes, 0) {}

    // Fuse n; a fuse number at or above kFuseCapacity is a programming error (std::out_of_range).
    bool get(std::uint32_t n) const;
    void set(std::uint32_t n, bool value);

    // Every byte set to `byte` (0x00 all programmed, 0xFF all erased).
    void fill(std::uint8_t byte);
    // Fuses from `first` to the end of the buffer set to 1.
    void set_ones_from(std::uint32_t first);

    std::span<std::uint8_t, kFuseBufferBytes> bytes() { return std::span<std::uint8_t, kFuseBufferBytes>(bytes_); }
    std::span<const std::uint8_t, kFuseBufferBytes> bytes() const {
        return std::span<const std::uint8_t, kFuseBufferBytes>(bytes_);
    }

    friend bool operator==(const FuseBuffer&, const FuseBuffer&) = default;

private:
    std::vector<std::uint8_t> bytes_;
};

// The JEDEC fuse checksum of fuses [first, first + count): every fuse that is 1 adds 2^(n mod 8), n being
// its fuse number (fuse 8k + j is bit j of word k). Returned untruncated; a C field shows the low 16 bits.
// Precondition: first + count <= kFuseCapacity.
std::uint32_t fuse_checksum(const FuseBuffer& fuses, std::uint32_t first, std::uint32_t count);

}  // namespace torvex
