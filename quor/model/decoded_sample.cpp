// Decoding of samples into address and data words.
#include "quor/model/decoded_sample.h"

#include <cstdio>

namespace torvex::quor {

// Builds both words bit by bit from the channels that are high in sample i: type 1 sets data bit
// 0, type 32 data bit 31, type 33 address bit 0, and type 0 or one above 64 adds nothing. An i
// outside 1..count yields zeros.
DecodedSample decode_sample(const SampleWindow& window, int i, const ChannelRecords& channels) {
    DecodedSample d;
    if (i < 1 || i > window.count) return d;
    for (int c = 1; c <= kChannelCount; ++c) {
        if (!window.high(c, i)) continue;
        const unsigned t = channels[static_cast<std::size_t>(c - 1)].type;
        if (t >= 1 && t <= 32)
            d.data |= 1u << (t - 1);
        else if (t >= 33 && t <= 64)
            d.address |= 1u << (t - 33);
    }
    return d;
}

std::string hex8(std::uint32_t value) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(value));
    return buf;
}

char ascii_of(std::uint32_t data) {
    return data > 32 && data < 256 ? static_cast<char>(data) : ' ';
}

}  // namespace torvex::quor
