/*
 * Hands chunks of text from a producer to a worker thread through one slot, in_flight_. write
 * fills the slot and sets busy_, run empties it and clears busy_, and both signal changed_. While
 * busy_ is set the worker uses the slot, file_ and unsynced_ without the mutex, so others must
 * wait for busy_ to clear first.
 */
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
        changed_.wait(lock, [this] { return !busy_; });
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ChunkWriter::write(files::FileReplacement& file, TextOut& chunk) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        // wait nulls file_, so a later file at the same address also starts from zero.
        if (file_ != &file) unsynced_ = 0;
        in_flight_.swap(chunk);
        chunk.clear();
        file_ = &file;
        busy_ = true;
    }
    changed_.notify_all();
}

void ChunkWriter::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    file_ = nullptr;
}

void ChunkWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || stopping_; });
        if (!busy_) return;
        files::FileReplacement& file = *file_;
        lock.unlock();
        file.out().write(in_flight_.view().data(), static_cast<std::streamsize>(in_flight_.size()));
        unsynced_ += in_flight_.size();
        // Four chunks of 256 KiB reach the 1 MiB threshold.
        if (unsynced_ >= kWritebackBytes) {
            file.start_writeback();
            unsynced_ = 0;
        }
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace torvex::ate
