// Where a device's fuses sit in its JEDEC file: the QF count, the UES position, line lengths, pin counts,
// and the fuse checksum of a device's map.
#pragma once

#include <cstdint>

#include "engine/device_table.h"
#include "engine/jedec/fuse_buffer.h"

namespace torvex {

// The QF value of the device's files: the fuse count, plus the UES bits for the zanTRV part (whose UES
// row is part of its L fields).
std::uint32_t jedec_fuse_count(const DeviceEntry& device);

// First fuse of the UES in the device's map: after the array for zanKMR and zanTRV parts, inside the
// array ((rows - 1) x row bits, fuse 121) for zanWXS parts.
std::uint32_t ues_first_fuse(const DeviceEntry& device);

// UES bits a zanKMR file's U field carries: 32 (the user code) for code 0x1000, else the row's UES bits.
std::uint32_t ues_field_bits(const DeviceEntry& device);

// Fuse digits per line of a zanKMR file: the row bits below 80, half of them from 80 to 159, else 80.
std::uint32_t kmr_line_length(const DeviceEntry& device);

// QP of a zanWXS part: 20, 24, 28 for codes 112, 113, 114; 0 for every other code.
int wxs_pin_count(std::uint16_t code);

// The fuse checksum of the device's whole map as a read-back walks it (every fuse of the L fields, the
// zanTRV UES row included, the zanKMR UES not), untruncated: what the checksum operation reports.
std::uint32_t checksum(const DeviceEntry& device, const FuseBuffer& fuses);

}  // namespace torvex
