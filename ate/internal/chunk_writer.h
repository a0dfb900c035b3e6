// The writing of a vector file on a thread of its own: the walk fills the next chunk while the kernel
// copies the last one and the disk is asked to write it, one chunk in flight at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "ate/internal/text_out.h"
#include "files/replace_file.h"

namespace torvex::ate {

class ChunkWriter {
public:
    ChunkWriter();
    ~ChunkWriter();  // waits for the chunk in flight
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Takes `chunk` to be written to `file` and leaves an empty buffer in its place; waits first while
    // the chunk before is still being written. A failed write shows at the file's commit.
    void write(files::FileReplacement& file, TextOut& chunk);
    // Returns once everything handed over is in the file; the file is the caller's again.
    void wait();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    TextOut in_flight_;
    files::FileReplacement* file_ = nullptr;  // set while a chunk is in flight
    std::uint64_t unsynced_ = 0;              // bytes written since the disk was last asked to write
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the members above are ready
};

}  // namespace torvex::ate
