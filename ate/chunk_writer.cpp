// The queue of chunks and the thread that writes them to the file.
#include "ate/internal/chunk_writer.h"

namespace torvex::ate {

namespace {
// The disk is asked to write (without waiting for it) after this much, so the commit's flush finds
// little left.
constexpr std::uint64_t kWritebackBytes = 1u << 20;
}  // namespace

ChunkWriter::ChunkWriter() : thread_([this] { run(); }) {}

ChunkWriter::~ChunkWriter() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queued_ == 0; });
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ChunkWriter::write(files::FileReplacement& file, TextOut& chunk) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queued_ < kQueue; });
        // The slot past the queue holds a buffer written before (or none yet): it goes back to the caller.
        Slot& slot = queue_[(first_ + queued_) % kQueue];
        slot.text.swap(chunk);
        slot.file = &file;
        chunk.clear();
        ++queued_;
    }
    changed_.notify_all();
}

void ChunkWriter::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queued_ == 0; });
    unsynced_ = 0;
}

void ChunkWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return queued_ > 0 || stopping_; });
        if (queued_ == 0) return;
        // The first slot stays the writing thread's until it is taken off the queue.
        Slot& slot = queue_[first_];
        lock.unlock();
        slot.file->out().write(slot.text.view().data(), static_cast<std::streamsize>(slot.text.size()));
        unsynced_ += slot.text.size();
        if (unsynced_ >= kWritebackBytes) {
            slot.file->start_writeback();
            unsynced_ = 0;
        }
        lock.lock();
        first_ = (first_ + 1) % kQueue;
        --queued_;
        changed_.notify_all();
    }
}

}  // namespace torvex::ate
