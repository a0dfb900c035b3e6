// The writing of a vector file on a thread of its own: the walk fills the next chunk while the kernel
// copies the ones before and the disk is asked to write them. A few chunks wait in a queue, so that the
// writing thread finds the next one ready whenever the walk is ahead, and neither waits for the other to
// be woken on a busy machine.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "ate/internal/text_out.h"
#include "files/replace_file.h"

namespace torvex::ate {

class ChunkWriter {
public:
    ChunkWriter();
    ~ChunkWriter();  // waits for the chunks queued
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Takes `chunk` to be written to `file` and leaves an empty buffer in its place; waits first while
    // the queue is full. A failed write shows at the file's commit.
    void write(files::FileReplacement& file, TextOut& chunk);
    // Returns once everything handed over is in the file; the file is the caller's again.
    void wait();

private:
    static constexpr std::size_t kQueue = 4;
    struct Slot {
        TextOut text{0};
        files::FileReplacement* file = nullptr;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Slot, kQueue> queue_;  // queued chunks from first_ on, queued_ of them, in a ring
    std::size_t first_ = 0;
    std::size_t queued_ = 0;
    bool stopping_ = false;
    // Bytes written since the disk was last asked to write the file: the writing thread's while a chunk is
    // queued, set back to 0 by wait() once none is.
    std::uint64_t unsynced_ = 0;
    std::thread thread_;  // last: it starts once the members above are ready
};

}  // namespace torvex::ate
