// The line torvex-cli adds under a result's text where the cause is known: SDO stuck from the first device
// on, the chain ending before the position asked, more devices than a chain may hold, the board losing
// its power (or cable) during the operation, and where a verify first differed.
#pragma once

#include <string>

#include "engine/engine.h"

namespace torvex::cli {

struct FailureFacts {
    int position = 0;               // the chain position the command asked for (0: the whole chain)
    bool during_operation = false;  // the port had cable and power when the operation started
};

// "" when nothing more is known. May probe the board (the SDO test after a failed scan).
std::string failure_note(Engine& engine, EngineResult code, const FailureFacts& facts);

// Where fuse `fuse` of `device`'s file lies, as the array walk counts (1 = the first row it visits):
// "array row 37, fuse 5843", "the UES, fuse 15370", "the architecture row, fuse 5810".
std::string fuse_place(const DeviceEntry& device, std::uint32_t fuse);

}  // namespace torvex::cli
