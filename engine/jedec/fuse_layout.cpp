// Per-family positions and line lengths of the fuse map in a JEDEC file.
#include "engine/jedec/fuse_layout.h"

namespace torvex {

// Derives the numbers that describe a device's fuse map from its device table entry. checksum runs
// from fuse 0 over the count that jedec_fuse_count gives, so changing that count changes the
// checksum too.
std::uint32_t jedec_fuse_count(const DeviceEntry& device) {
    return is_trv_code(device.device_code) ? device.fuse_count + device.ues_bits : device.fuse_count;
}

std::uint32_t ues_first_fuse(const DeviceEntry& device) {
    if (is_wxs_code(device.device_code)) return static_cast<std::uint32_t>(device.rows - 1) * device.row_bits;
    return device.fuse_count;
}

std::uint32_t ues_field_bits(const DeviceEntry& device) {
    return device.device_code == kJtagIdDeviceCode ? 32u : device.ues_bits;
}

std::uint32_t kmr_line_length(const DeviceEntry& device) {
    if (device.row_bits < 80) return device.row_bits;
    // A row of 132 bits is split into two lines of 66. An even width makes both halves equal, so
    // each row ends at a line end.
    if (device.row_bits < 160) return device.row_bits / 2u;
    return 80;
}

int wxs_pin_count(std::uint16_t code) {
    switch (code) {
        case 112: return 20;
        case 113: return 24;
        case 114: return 28;
        default: return 0;
    }
}

std::uint32_t checksum(const DeviceEntry& device, const FuseBuffer& fuses) {
    return fuse_checksum(fuses, 0, jedec_fuse_count(device));
}

}  // namespace torvex
