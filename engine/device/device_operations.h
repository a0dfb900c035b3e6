// The device operations of dl_win_down: program and verify (0), verify (1), checksum (2), read and save
// (3), erase (4), check file (6), the UES of a file (10, 11) and of a chip (12).
#pragma once

#include <memory>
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

}  // namespace torvex
