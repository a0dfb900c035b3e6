// The blocks of the fuse buffers, a few of each kind kept by every thread.
#include "jedec/internal/fuse_blocks.h"

#include <array>
#include <cstring>
#include <new>

#include "jedec/fuse_buffer.h"

namespace torvex::fuse_blocks {

namespace {

constexpr std::size_t kKept = 4;  // of each kind: a read makes two buffers, an operation a few more

// The blocks a thread keeps, by kind (0x00, 0xFF). Trivially destructible, so that a buffer going after
// the thread's keeper (below) is still handled safely: its block is then freed at once.
struct KeptBlocks {
    std::array<std::array<std::uint8_t*, kKept>, 2> blocks;
    std::array<std::size_t, 2> count;
    bool closed;
};
thread_local KeptBlocks t_kept{};

// Frees the kept blocks when the thread ends.
struct Keeper {
    ~Keeper() {
        for (std::size_t kind = 0; kind < 2; ++kind)
            for (std::size_t k = 0; k < t_kept.count[kind]; ++k) ::operator delete(t_kept.blocks[kind][k]);
        t_kept.count = {0, 0};
        t_kept.closed = true;
    }
};
thread_local Keeper t_keeper;

}  // namespace

std::uint8_t* take(bool ones) {
    std::size_t& count = t_kept.count[ones ? 1 : 0];
    if (count > 0) return t_kept.blocks[ones ? 1 : 0][--count];
    auto* block = static_cast<std::uint8_t*>(::operator new(kFuseBufferBytes));
    std::memset(block, ones ? 0xFF : 0x00, kFuseBufferBytes);
    return block;
}

void give(std::uint8_t* block, bool ones, std::size_t changed) {
    if (block == nullptr) return;
    [[maybe_unused]] const Keeper& keeper = t_keeper;  // set up to free what this thread keeps
    std::size_t& count = t_kept.count[ones ? 1 : 0];
    if (t_kept.closed || count == kKept) {
        ::operator delete(block);
        return;
    }
    std::memset(block, ones ? 0xFF : 0x00, changed);
    t_kept.blocks[ones ? 1 : 0][count++] = block;
}

}  // namespace torvex::fuse_blocks
