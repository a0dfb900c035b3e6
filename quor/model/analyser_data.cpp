// Sample memory access, labels, type names and the sample window.
#include "quor/model/analyser_data.h"

#include <algorithm>

namespace torvex::quor {

// The four buffers take 128 KiB, so they live on the heap and the object itself is only a pointer.
// It can be moved but not copied.
SampleMemory::SampleMemory() : storage_(std::make_unique<std::array<Buffer, 4>>()) {}  // zeroed by make_unique

void SampleMemory::clear() {
    for (auto& b : *storage_) b.fill(0);
}

// Channel 10 is bit 1 of buffer 1. The caller must keep both arguments in range.
bool SampleMemory::level(int channel, int sample) const {
    const int bit = (channel - 1) % 8;
    return (buffer((channel - 1) / 8)[static_cast<std::size_t>(sample)] >> bit) & 1;
}

void SampleMemory::set_level(int channel, int sample, bool high) {
    auto& byte = buffer((channel - 1) / 8)[static_cast<std::size_t>(sample)];
    const auto mask = static_cast<std::uint8_t>(1u << ((channel - 1) % 8));
    // The byte is shared by eight channels, so only the masked bit may change.
    byte = high ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

void Label::assign(std::string_view text) {
    const auto n = std::min<std::size_t>(text.size(), kLabelStorage);
    // operator== compares the whole array, so clearing the tail makes labels assigned the same
    // text equal. The text must not point into this label's own characters, which are wiped before
    // the copy.
    chars.fill('\0');
    std::copy_n(text.begin(), n, chars.begin());
    length = static_cast<std::uint8_t>(n);
}

std::string channel_type_name(std::uint16_t type) {
    if (type >= 1 && type <= 32) return "D" + std::to_string(type - 1);
    if (type >= 33 && type <= 64) return "A" + std::to_string(type - 33);
    // Covers 0 and anything above 64, as wide as the longest names, such as "D31".
    return "   ";
}

bool is_analyser_port(std::uint16_t address) {
    return std::ranges::find(kPortAddresses, address) != std::end(kPortAddresses);
}

bool is_samples_per_screen(int n) {
    return n == 10 || n == 25 || n == 50 || n == 100;
}

SampleWindow read_sample_window(const SampleMemory& memory, std::int32_t first) {
    SampleWindow w;
    w.first = first;
    // A start outside the memory gives a window with count 0 and every level 0.
    if (first < 0 || first >= kSampleCount) return w;
    // Near the end the window shrinks: from sample 32700 it holds 68.
    w.count = static_cast<int>(std::min<std::int32_t>(kWindowSamples, kSampleCount - first));
    for (int k = 0; k < 4; ++k) {
        const auto& buf = memory.buffer(k);
        for (int i = 0; i < w.count; ++i) {
            const std::uint8_t byte = buf[static_cast<std::size_t>(first + i)];
            // Row 8k + j belongs to channel 8k + j + 1, so buffer 2, bit 3 fills row 19 for
            // channel 20.
            for (int j = 0; j < 8; ++j)
                w.levels[static_cast<std::size_t>(8 * k + j)][static_cast<std::size_t>(i)] = (byte >> j) & 1;
        }
    }
    return w;
}

}  // namespace torvex::quor
