// The chain-wide programming stream held in memory: its summary values, its step table, and its bit
// data in 65280-byte blocks. Steps 0 to 8 are header steps; from step 9 on the steps come in groups of
// twelve whose type is (step - 9) mod 12: blank-check groups below step Q, row groups from Q on.
//
// Reading a stream (the player, the file writer, tester vectors):
//     const TurboStream& s = ...;
//     StreamBitReader bits(s);                       // at the first stored bit
//     for (int i = 0; i <= s.summary.last_step; ++i) {
//         const std::uint16_t length = s.steps[i];
//         if (!s.stores_bits(i)) continue;           // blank-check data steps: a length, no stored bits
//         for (int b = 0; b < length; ++b) use(bits.next());
//     }
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace torvex::stream {

inline constexpr std::size_t kChunkBytes = 65280;
inline constexpr std::uint32_t kChunkBits = kChunkBytes * 8;
inline constexpr int kHeaderSteps = 9;
inline constexpr int kGroupSteps = 12;
inline constexpr int kInstructionBits = 5;

// One block of bit data; bit p of the stream is block p / kChunkBits, byte (p / 8) mod kChunkBytes,
// bit 7 - (p mod 8).
using StreamChunk = std::array<std::uint8_t, kChunkBytes>;

struct StreamSummary {
    bool jtag = false;                   // driven as an IEEE 1149.1 chain
    std::uint8_t last_chip_index = 0;    // chips in the chain - 1 (0..59)
    std::uint16_t erase_pulse_ms = 0;    // 0 when nothing is programmed
    std::uint16_t program_pulse_ms = 0;  // the file keeps its low 8 bits
    std::uint16_t last_step = 0;         // S; the stream has S + 1 steps
    std::uint16_t greatest_step_length = 0;
    std::uint16_t blank_check_end = 9;  // Q = 12 x (blank-check groups) + 9
    friend bool operator==(const StreamSummary&, const StreamSummary&) = default;
};

// Type of body step i (i >= 9) within its group of twelve.
constexpr int body_type(int step) {
    return (step - kHeaderSteps) % kGroupSteps;
}
// The body types of a group's two data steps, even half and odd half (stream/step_model.h names every
// type; the numbers are the stored files').
inline constexpr int kEvenDataType = 3;
inline constexpr int kOddDataType = 8;
// Blank-check data steps (the data types below Q) have a length, the bits to compare with ones, but no
// stored bits.
constexpr bool is_blank_check_data_step(int step, int blank_check_end) {
    return step >= kHeaderSteps && step < blank_check_end &&
           (body_type(step) == kEvenDataType || body_type(step) == kOddDataType);
}

// Where a step belongs: the header (0 to 8), a blank-check group (9 to Q - 1), a row group (Q to S - 1),
// or the final step S (the security-fuse instruction).
enum class StepPart { header, blank_check, row_group, final_step };

class TurboStream {
public:
    TurboStream() = default;
    TurboStream(const TurboStream& other);  // a deep copy of the blocks
    TurboStream& operator=(const TurboStream& other);
    TurboStream(TurboStream&&) noexcept = default;
    TurboStream& operator=(TurboStream&&) noexcept = default;

    StreamSummary summary;
    std::vector<std::uint16_t> steps;  // S + 1 lengths in bits (S + 2 entries, the last 0)

    // Makes room for `bits` stored bits, all 0. Throws std::bad_alloc when memory runs out.
    void allocate_bits(std::uint64_t bits);
    std::uint64_t capacity_bits() const { return static_cast<std::uint64_t>(chunks_.size()) * kChunkBits; }
    std::size_t chunk_count() const { return chunks_.size(); }
    const StreamChunk& chunk(std::size_t k) const { return *chunks_[k]; }

    bool bit(std::uint64_t p) const {
        const std::uint8_t byte = (*chunks_[p / kChunkBits])[(p / 8) % kChunkBytes];
        return ((byte >> (7 - p % 8)) & 1u) != 0;
    }
    void set_bit(std::uint64_t p, bool value) {
        std::uint8_t& byte = (*chunks_[p / kChunkBits])[(p / 8) % kChunkBytes];
        const auto mask = static_cast<std::uint8_t>(1u << (7 - p % 8));
        byte = value ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
    }

    int last_step() const { return summary.last_step; }
    bool stores_bits(int step) const { return !is_blank_check_data_step(step, summary.blank_check_end); }
    StepPart part_of(int step) const {
        if (step == last_step()) return StepPart::final_step;
        if (step < kHeaderSteps) return StepPart::header;
        return step < summary.blank_check_end ? StepPart::blank_check : StepPart::row_group;
    }
    // Stored bits of all steps together.
    std::uint64_t stored_bits() const;
    // Where each step's stored bits begin (S + 2 entries; a step that stores none has its successor's).
    std::vector<std::uint64_t> bit_offsets() const;
    // The largest step length of the table.
    std::uint16_t greatest_length() const;

private:
    std::vector<std::unique_ptr<StreamChunk>> chunks_;
};

// Reads the stored bits in order, first bit first.
class StreamBitReader {
public:
    explicit StreamBitReader(const TurboStream& stream, std::uint64_t position = 0)
        : stream_(&stream), position_(position) {}
    bool next() { return stream_->bit(position_++); }
    void skip(std::uint64_t bits) { position_ += bits; }
    std::uint64_t position() const { return position_; }
    void seek(std::uint64_t position) { position_ = position; }

private:
    const TurboStream* stream_;
    std::uint64_t position_;
};

// Same steps, same summary, same stored bits.
bool same_stream(const TurboStream& a, const TurboStream& b);

}  // namespace torvex::stream
