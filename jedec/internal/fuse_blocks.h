// The blocks fuse buffers keep their bytes in, each wholly 0x00 or wholly 0xFF when it is handed out, kept
// by each thread for the next buffer when one goes (private to jedec/).
#pragma once

#include <cstddef>
#include <cstdint>

namespace torvex::fuse_blocks {

// A block of kFuseBufferBytes, every byte 0xFF when `ones`, else 0.
std::uint8_t* take(bool ones);
// A block from take(), from any thread, whose bytes from `changed` on are all 0xFF when `ones`, else 0.
void give(std::uint8_t* block, bool ones, std::size_t changed);

}  // namespace torvex::fuse_blocks
