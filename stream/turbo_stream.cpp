// The stream's bit blocks and the facts derived from its step table.
#include "stream/turbo_stream.h"

#include <algorithm>

namespace torvex::stream {

// The blocks sit behind unique_ptr, so each one is cloned by hand; the copy shares no bits with
// the source.
TurboStream::TurboStream(const TurboStream& other) : summary(other.summary), steps(other.steps) {
    chunks_.reserve(other.chunks_.size());
    for (const auto& chunk : other.chunks_) chunks_.push_back(std::make_unique<StreamChunk>(*chunk));
}

TurboStream& TurboStream::operator=(const TurboStream& other) {
    // The copy is finished before the move assignment, so running out of memory leaves the target
    // unchanged.
    if (this != &other) *this = TurboStream(other);
    return *this;
}

void TurboStream::allocate_bits(std::uint64_t bits) {
    // One block more than the bits need when they end on a block boundary, as the file load sizes them.
    const std::uint64_t blocks = (bits / 8 + 2) / kChunkBytes + 1;
    chunks_.clear();
    chunks_.reserve(static_cast<std::size_t>(blocks));
    // The empty braces zero the block. For example, 522240 bits fill 65280 bytes exactly and get
    // (65280 + 2) / 65280 + 1 = 2 blocks; 0 bits still get one.
    for (std::uint64_t k = 0; k < blocks; ++k) chunks_.push_back(std::make_unique<StreamChunk>(StreamChunk{}));
}

std::uint64_t TurboStream::stored_bits() const {
    std::uint64_t total = 0;
    for (int i = 0; i <= last_step() && i < static_cast<int>(steps.size()); ++i)
        if (stores_bits(i)) total += steps[static_cast<std::size_t>(i)];
    return total;
}

// Running sums: stored lengths 5 and 8 give 0, 5, 13, and the last entry is the total. The step
// table must hold at least S + 1 entries, as its size is not checked here.
std::vector<std::uint64_t> TurboStream::bit_offsets() const {
    std::vector<std::uint64_t> offsets(static_cast<std::size_t>(last_step()) + 2, 0);
    for (int i = 0; i <= last_step(); ++i) {
        const std::uint64_t length = stores_bits(i) ? steps[static_cast<std::size_t>(i)] : 0;
        offsets[static_cast<std::size_t>(i) + 1] = offsets[static_cast<std::size_t>(i)] + length;
    }
    return offsets;
}

// Blank-check data steps count here too, although they store no bits.
std::uint16_t TurboStream::greatest_length() const {
    std::uint16_t greatest = 0;
    for (int i = 0; i <= last_step() && i < static_cast<int>(steps.size()); ++i)
        greatest = std::max(greatest, steps[static_cast<std::size_t>(i)]);
    return greatest;
}

bool same_stream(const TurboStream& a, const TurboStream& b) {
    if (!(a.summary == b.summary) || a.steps != b.steps) return false;
    const std::uint64_t bits = a.stored_bits();
    // bit() does not check its position, so both streams must have room for every stored bit
    // before the loop.
    if (a.capacity_bits() < bits || b.capacity_bits() < bits) return false;
    for (std::uint64_t p = 0; p < bits; ++p)
        if (a.bit(p) != b.bit(p)) return false;
    return true;
}

}  // namespace torvex::stream
