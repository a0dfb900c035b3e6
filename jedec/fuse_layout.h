// Where a device's fuses sit in its JEDEC file: line lengths, and the fuse checksum of a device's map. The
// fuse count, the UES position and width and the pin counts are the catalogue's (catalog/device_facts.h).
#pragma once

#include <cstdint>

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "jedec/fuse_buffer.h"

namespace torvex {

// Fuse digits per line of a zanKMR file: the row bits below 80, half of them from 80 to 159, else 80.
std::uint32_t kmr_line_length(const DeviceEntry& device);

// The fuse checksum of the device's whole map as a read-back walks it (every fuse of the L fields, the
// zanTRV UES row included, the zanKMR UES not), untruncated: what the checksum operation reports.
std::uint32_t checksum(const DeviceEntry& device, const FuseBuffer& fuses);

}  // namespace torvex
