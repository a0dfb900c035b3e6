// A sample decoded by the channel types into a 32-bit address and a 32-bit data word.
#pragma once

#include <cstdint>
#include <string>

#include "quor/model/analyser_data.h"

namespace torvex::quor {

struct DecodedSample {
    std::uint32_t address = 0;
    std::uint32_t data = 0;
};

// Channels that share a type OR their bits into the same place.
DecodedSample decode_sample(const SampleWindow& window, int i, const ChannelRecords& channels);

std::string hex8(std::uint32_t value);  // eight lower-case digits
char ascii_of(std::uint32_t data);      // the data as a character when 32 < data < 256, else ' '

}  // namespace torvex::quor
