// The transmission checksum of a fuse file, for the JEDEC reader (private to jedec/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "jedec/jedec_reader.h"

namespace torvex::jedec_detail {

// Fills image's transmission sums from the bytes file[stx..etx] (STX to ETX inclusive) and the stated sum
// from the four hexadecimal digits after ETX, when the file has them.
void fill_transmission_checksums(std::span<const std::uint8_t> file, std::size_t stx, std::size_t etx,
                                 JedecImage& image);

}  // namespace torvex::jedec_detail
