// Writing one row's shares into the stream's steps: each step keeps its own write position, fixed by
// the layout before any content is written, so a row's bits go straight to their final place.
#pragma once

#include <cstdint>
#include <vector>

#include "jedec/fuse_buffer.h"
#include "stream/turbo_stream.h"

namespace torvex::stream {

class ShareWriter {
public:
    ShareWriter(TurboStream& stream, std::vector<std::uint64_t> offsets)
        : stream_(stream), offsets_(std::move(offsets)), positions_(offsets_) {}

    // A step whose length is 0 takes no share.
    bool open(int step) const { return stream_.steps[static_cast<std::size_t>(step)] != 0; }

    void bit(int step, bool value) {
        std::uint64_t& p = positions_[static_cast<std::size_t>(step)];
        if (p >= offsets_[static_cast<std::size_t>(step) + 1]) {
            overrun_ = true;  // a share longer than the layout made room for: the build fails
            return;
        }
        stream_.set_bit(p++, value);
    }
    // Five opcode bits, least significant first.
    void instruction(int step, std::uint8_t opcode) {
        if (!open(step)) return;
        for (int b = 0; b < kInstructionBits; ++b) bit(step, ((opcode >> b) & 1u) != 0);
    }
    // `count` bits of `value`, least significant first.
    void field(int step, std::uint32_t value, int count) {
        for (int b = 0; b < count; ++b) bit(step, b < 32 && ((value >> b) & 1u) != 0);
    }
    void repeat(int step, bool value, int count) {
        for (int b = 0; b < count; ++b) bit(step, value);
    }

    std::uint16_t& length(int step) { return stream_.steps[static_cast<std::size_t>(step)]; }
    std::uint64_t written(int step) const {
        return positions_[static_cast<std::size_t>(step)] - offsets_[static_cast<std::size_t>(step)];
    }
    const std::vector<std::uint64_t>& offsets() const { return offsets_; }
    bool overrun() const { return overrun_; }

private:
    TurboStream& stream_;
    std::vector<std::uint64_t> offsets_;
    std::vector<std::uint64_t> positions_;
    bool overrun_ = false;
};

// The fuse map of a row with a cursor that moves over every fuse bit written.
struct FuseCursor {
    const FuseBuffer* fuses = nullptr;
    std::uint32_t next = 0;
    bool take() { return fuses->get(next++); }
};

}  // namespace torvex::stream
