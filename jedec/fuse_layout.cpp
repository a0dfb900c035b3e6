// Per-family line lengths of the fuse map in a JEDEC file, and the map's checksum.
#include "jedec/fuse_layout.h"

namespace torvex {

std::uint32_t kmr_line_length(const DeviceEntry& device) {
    if (device.row_bits < 80) return device.row_bits;
    if (device.row_bits < 160) return device.row_bits / 2u;
    return 80;
}

std::uint32_t checksum(const DeviceEntry& device, const FuseBuffer& fuses) {
    return fuse_checksum(fuses, 0, jedec_fuse_count(device));
}

}  // namespace torvex
