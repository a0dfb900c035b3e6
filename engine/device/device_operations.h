// The device operations of dl_win_down: program and verify (0), verify (1), checksum (2), read and save
// (3), erase (4), check file (6), the UES of a file (10, 11) and of a chip (12).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"

namespace torvex {

// What operations leave beside their result and the context.
struct DeviceOperationOutputs {
    std::string chip_model;  // operation 12: the model name, or the not-in-chain / non-ISP text
};

// Installs the handlers of operations 0, 1, 2, 3, 4, 6, 10, 11 and 12 into `engine`. The outputs stay
// valid as long as anyone holds them; the engine's handlers hold them too.
std::shared_ptr<const DeviceOperationOutputs> install_device_operations(Engine& engine);

// What reading a zanKMR array at both read levels found: how many fuses read differently at the two
// levels (a weak fuse holds at one level only), and the file fuse number of the first of them (-1: none).
struct ReadLevelDifference {
    std::uint32_t fuses = 0;
    std::int64_t first_fuse = -1;
};

// Reads the array of the device at `position` of the last scan and verifies it against itself at both
// read levels; nothing is programmed. nullopt when the device has one read level (zanTRV, zanWXS), its
// array cannot be read (security fuse set), or the board lost its cable or power on the way.
std::optional<ReadLevelDifference> compare_read_levels(Engine& engine, int position);

}  // namespace torvex
