// Pseudo-random fuse maps for example files and tests.
#pragma once

#include <cstdint>

#include "catalog/device_table.h"
#include "jedec/fuse_buffer.h"

namespace torvex {

// Every fuse of the device's map random (the same seed gives the same map), except its UES fuses, which
// are left erased (1), and every fuse past the map, which is 0.
FuseBuffer random_fuse_map(const DeviceEntry& device, std::uint64_t seed);

}  // namespace torvex
